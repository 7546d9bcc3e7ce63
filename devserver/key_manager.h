#pragma once
// The key manager: verifies a person in the browser and hands the client a
// participant id and a one-time credential.
//
//   GET  <km>                 starts a session: "redirect" to the login page
//                             (on the other loopback host name) and "url_status"
//   GET  <km>status           the session's state; after login the key data
//   GET  <km>register|renewal "redirect" to the confirmation page, and once the
//                             person confirmed, the key data with "credential"
//   GET  <km>logout           forgets the login
//   GET/POST <km>login        the login page
//   GET/POST <km>confirm      the confirmation page
//   POST <km>profiles2ids.php member ids to participant ids (JSON)

#include <libsoup/soup.h>

#include <string>

#include "database.h"

namespace vorlix::devserver {

class KeyManager {
 public:
  // ownBase and loginBase end in "/key-manager/"; their hosts differ.
  KeyManager(Database& db, std::string ownBase, std::string loginBase);
  void attach(SoupServer* server);

  // A profile that can log in; the password is kept as a salted PBKDF2 hash.
  static ProfileRow makeProfile(std::string id, std::string username, std::string_view password,
                                std::string email, std::optional<std::string> memberId);

  // The answer to a profiles2ids request body: a JSON array of participant
  // ids (null for an unknown member); empty when the body is not valid.
  std::string profilesToIds(std::string_view body);

 private:
  static void onRequest(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable* query,
                        gpointer self);
  void handle(SoupServerMessage* msg, std::string_view page, GHashTable* query);
  std::string statusJson(const SessionRow& session, const std::string* credential);
  void loginPage(SoupServerMessage* msg, const std::string& sessionId);
  void confirmPage(SoupServerMessage* msg, const std::string& sessionId);

  Database& _db;
  std::string _ownBase;
  std::string _loginBase;
};

}  // namespace vorlix::devserver
