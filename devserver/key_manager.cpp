/*
 * Serves the key manager under "/key-manager": a start request creates a session, the person logs
 * in by form on the login host, confirms on the confirm page, and the client's register or renewal
 * call then gets a fresh credential whose hash is stored for the profile's participant. Sessions,
 * profiles and participants live in the Database, and each step finds its session by the id passed
 * in the query or form. Passwords are checked against a salted PBKDF2-SHA256 hash.
 */
#include "key_manager.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <nlohmann/json.hpp>

#include "http_util.h"
#include "participants.h"
#include "utils/log.h"

namespace vorlix::devserver {

namespace {

constexpr const char* kTag = "KeyManager";
constexpr const char* kJson = "application/json; charset=utf-8";
constexpr const char* kHtml = "text/html; charset=utf-8";
// Caps the ids in one profiles2ids body, bounding the database lookups per request.
constexpr size_t kMaxLookupIds = 1000;

// PBKDF2-HMAC-SHA256 with 100,000 iterations over the salt text, giving 32 bytes as 64 hex
// characters; makeProfile and login must share these parameters or stored hashes stop matching.
std::string passwordHash(std::string_view salt, std::string_view password) {
  unsigned char out[32];
  PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                    reinterpret_cast<const unsigned char*>(salt.data()),
                    static_cast<int>(salt.size()), 100'000, EVP_sha256(), sizeof out, out);
  return toHex({out, sizeof out});
}

// The title is escaped but the body is inserted as given, so callers escape any values they put in
// it.
std::string page(const std::string& title, const std::string& body) {
  return "<!DOCTYPE html><html lang=\"de\"><head><meta charset=\"utf-8\"><title>" +
         htmlEscape(title) +
         "</title><style>body{font-family:sans-serif;max-width:28em;margin:3em auto}"
         "input,button{display:block;margin:.5em "
         "0;padding:.4em;width:100%}</style></head><body><h1>" +
         htmlEscape(title) + "</h1>" + body + "</body></html>";
}

}  // namespace

KeyManager::KeyManager(Database& db, std::string ownBase, std::string loginBase)
    : _db(db), _ownBase(std::move(ownBase)), _loginBase(std::move(loginBase)) {}

ProfileRow KeyManager::makeProfile(std::string id, std::string username, std::string_view password,
                                   std::string email, std::optional<std::string> memberId) {
  std::string salt = randomHex(16);
  return ProfileRow{
      std::move(id),    std::move(username), salt,        passwordHash(salt, password),
      std::move(email), std::move(memberId), std::nullopt};
}

void KeyManager::attach(SoupServer* server) {
  soup_server_add_handler(server, "/key-manager", &KeyManager::onRequest, this, nullptr);
}

void KeyManager::onRequest(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable* query,
                           gpointer self) {
  std::string_view page(path);
  // "/key-manager/status" becomes "status"; the bare prefix or "/key-manager/" becomes empty,
  // which handle treats as a session start, and min keeps a shorter path from overrunning.
  page.remove_prefix(std::min(page.size(), std::string_view("/key-manager").size()));
  if (page.starts_with("/")) page.remove_prefix(1);
  // Any exception from handle is logged and answered with 500, so none leaves the libsoup
  // callback.
  try {
    static_cast<KeyManager*>(self)->handle(msg, page, query);
  } catch (const std::exception& error) {
    Log::e(kTag, error.what());
    reply(msg, 500, "text/plain; charset=utf-8", "Interner Fehler");
  }
}

// url_status is always present; participant data and further URLs only when the session's profile
// has an existing participant, and the credential only when one is passed.
std::string KeyManager::statusJson(const SessionRow& session, const std::string* credential) {
  const std::string query = "?session=" + session.id;
  nlohmann::ordered_json answer;
  answer["url_status"] = _ownBase + "status" + query;
  if (session.profileId) {
    auto profile = _db.profile(*session.profileId);
    auto participant =
        profile && profile->participantId ? _db.participant(*profile->participantId) : std::nullopt;
    if (profile && participant) {
      answer["profile"] = {{"id", profile->id}};
      answer["participant_id"] = participant->id;
      // "complete" once a public key is stored for the participant, otherwise "unregistered".
      answer["participant_status"] = participant->publicKey ? "complete" : "unregistered";
      answer["url_register"] = _ownBase + "register" + query;
      answer["url_renewal"] = _ownBase + "renewal" + query;
      answer["url_logout"] = _ownBase + "logout" + query;
      answer["email"] = profile->email;
      answer["email_verified"] = true;
      if (credential) answer["credential"] = *credential;
    }
  }
  return answer.dump();
}

void KeyManager::handle(SoupServerMessage* msg, std::string_view name, GHashTable* query) {
  const std::string method = soup_server_message_get_method(msg);
  // profiles2ids needs no session; a non-POST or an invalid body yields an empty answer and so the
  // 400.
  if (name == "profiles2ids.php") {
    std::string answer = method == "POST" ? profilesToIds(requestBody(msg)) : "";
    if (answer.empty()) {
      reply(msg, 400, "text/plain; charset=utf-8", "Erwartet: JSON-Liste von {\"id\": ...}");
    } else {
      reply(msg, 200, kJson, answer);
    }
    return;
  }
  // The bare base starts a session: a 16-byte random id is stored, and the client gets the login
  // URL on the other host plus its status URL.
  if (name.empty()) {
    std::string id = randomHex(16);
    _db.insertSession(id);
    nlohmann::ordered_json answer{{"redirect", _loginBase + "login?session=" + id},
                                  {"url_status", _ownBase + "status?session=" + id}};
    reply(msg, 200, kJson, answer.dump());
    return;
  }

  GHashTable* form = nullptr;
  // The decoded form table must be destroyed; each return after this point frees it first.
  if (method == "POST") form = soup_form_decode(requestBody(msg).c_str());
  std::string sessionId = field(query, "session");
  // The query wins; otherwise the id comes from the hidden field the HTML forms post.
  if (sessionId.empty()) sessionId = field(form, "session");
  auto session = _db.session(sessionId);
  if (!session) {
    if (form) g_hash_table_destroy(form);
    reply(msg, 404, "text/plain; charset=utf-8", "Unbekannte Sitzung");
    return;
  }

  if (name == "status") {
    reply(msg, 200, kJson, statusJson(*session, nullptr));
  } else if (name == "logout") {
    _db.setSessionProfile(session->id, std::nullopt);
    reply(msg, 200, kJson, statusJson(*_db.session(session->id), nullptr));
  } else if (name == "register" || name == "renewal") {
    // Without a login, register and renewal are refused; until confirmed they only redirect to the
    // confirm page.
    if (!session->profileId) {
      reply(msg, 403, "text/plain; charset=utf-8", "Nicht angemeldet");
    } else if (!session->confirmed) {
      nlohmann::ordered_json answer{{"redirect", _ownBase + "confirm?session=" + session->id},
                                    {"url_status", _ownBase + "status?session=" + session->id}};
      reply(msg, 200, kJson, answer.dump());
    } else {
      // One credential per confirmation; it replaces any earlier one.
      auto profile = _db.profile(*session->profileId);
      // 10 random bytes give a 20-character hex credential; only its hash keyed by the participant
      // id is stored.
      std::string credential = randomHex(10);
      _db.setCredential(*profile->participantId, hashSecret(*profile->participantId, credential));
      // Clearing the confirmation makes each confirmation good for one credential; a second call
      // redirects to confirm again.
      _db.setSessionConfirmed(session->id, false);
      Log::i(kTag, "credential issued for " + *profile->participantId);
      std::string answer = statusJson(*session, &credential);
      // The plain credential is wiped once it is in the answer text.
      OPENSSL_cleanse(credential.data(), credential.size());
      reply(msg, 200, kJson, answer);
    }
  } else if (name == "login") {
    if (method == "POST") {
      auto profile = _db.profileByUsername(field(form, "username"));
      std::string password = field(form, "password");
      // An unknown user name and a wrong password give the same 401 page.
      bool valid =
          profile && sameHash(passwordHash(profile->salt, password), profile->passwordHash);
      if (!valid) {
        reply(msg, 401, kHtml,
              page("Anmeldung fehlgeschlagen",
                   "<p>Benutzername oder Passwort falsch.</p><p><a href=\"login?session=" +
                       htmlEscape(session->id) + "\">Erneut versuchen</a></p>"));
      } else {
        // A profile's first login creates a participant with no event, credential or key and links
        // it to the profile, so status can report it.
        if (!profile->participantId) {
          std::string participantId = newWalletParticipantId(_db);
          _db.insertParticipant({participantId, std::nullopt, std::nullopt, false, std::nullopt});
          _db.setProfileParticipant(profile->id, participantId);
        }
        _db.setSessionProfile(session->id, profile->id);
        Log::i(kTag, "login of profile " + profile->id);
        reply(msg, 200, kHtml,
              page("Angemeldet",
                   "<p>Die Anmeldung war erfolgreich. Du kannst dieses Fenster "
                   "jetzt schließen.</p>"));
      }
    } else {
      // A GET shows the form, which posts back to "login" with the session in a hidden field.
      loginPage(msg, session->id);
    }
  } else if (name == "confirm") {
    if (!session->profileId) {
      reply(msg, 403, kHtml, page("Nicht angemeldet", "<p>Bitte zuerst anmelden.</p>"));
    } else if (method == "POST") {
      _db.setSessionConfirmed(session->id, true);
      reply(msg, 200, kHtml,
            page("Bestätigt",
                 "<p>Die Registrierung ist bestätigt. Du kannst dieses Fenster "
                 "jetzt schließen.</p>"));
    } else {
      confirmPage(msg, session->id);
    }
  } else {
    reply(msg, 404, "text/plain; charset=utf-8", "Unbekannte Seite");
  }
  if (form) g_hash_table_destroy(form);
}

void KeyManager::loginPage(SoupServerMessage* msg, const std::string& sessionId) {
  reply(msg, 200, kHtml,
        page("Anmeldung",
             "<form method=\"post\" action=\"login\"><input type=\"hidden\" name=\"session\" "
             "value=\"" +
                 htmlEscape(sessionId) +
                 "\"><label>Benutzername<input name=\"username\" autocomplete=\"username\">"
                 "</label><label>Passwort<input name=\"password\" type=\"password\" "
                 "autocomplete=\"current-password\"></label><button type=\"submit\">Anmelden"
                 "</button></form>"));
}

void KeyManager::confirmPage(SoupServerMessage* msg, const std::string& sessionId) {
  reply(msg, 200, kHtml,
        page("Registrierung bestätigen",
             "<p>Neue Schlüssel für Deine Teilnehmerkennung registrieren?</p><form method=\"post\" "
             "action=\"confirm\"><input type=\"hidden\" name=\"session\" value=\"" +
                 htmlEscape(sessionId) +
                 "\"><button type=\"submit\">Registrierung bestätigen</button></form>"));
}

// Any malformed entry rejects the whole body; otherwise ids map in order, so
// [{"id":"m1"},{"id":"x"}] gives m1's participant id and null when only m1 has a profile with a
// participant.
std::string KeyManager::profilesToIds(std::string_view body) {
  auto json = nlohmann::json::parse(body, nullptr, false);
  if (json.is_discarded() || !json.is_array() || json.size() > kMaxLookupIds) return {};
  auto answer = nlohmann::json::array();
  for (const auto& item : json) {
    if (!item.is_object() || !item.contains("id") || !item["id"].is_string()) return {};
    auto profile = _db.profileByMemberId(item["id"].get<std::string>());
    if (profile && profile->participantId) {
      answer.push_back(*profile->participantId);
    } else {
      answer.push_back(nullptr);
    }
  }
  return answer.dump();
}

}  // namespace vorlix::devserver
