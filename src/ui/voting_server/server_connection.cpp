/*
 * connectToServer makes a server's details answer the wallet's current server. It builds a
 * temporary VotingServer from the answer to find the matching wallet entry, then refreshes or adds
 * that entry and saves the wallet. It records the url as the last server and decrypts the entry's
 * user ids. An early failure returns a connection without a server. A failed save still returns
 * the server, with the error in saved.
 */
#include "ui/voting_server/server_connection.h"

#include "app/main_controller.h"
#include "utils/log.h"

namespace vorlix {
namespace {

constexpr const char* kTag = "ServerConnection";

}  // namespace

ServerConnection connectToServer(MainController& main, const std::string& url,
                                 const ServerResponse& response) {
  ServerConnection connection;
  const std::shared_ptr<Wallet> wallet = main.wallet;
  const ServerDetails* details = VotingServer::serverDetailsOf(response);
  if (!wallet || !details || response.hasError()) return connection;

  // The answering server: the address the person chose, the name and the
  // keys it gives.
  VotingServer answered;
  answered.url = url;
  // This record only serves the lookup in the wallet; it is not stored.
  if (!answered.applyServerInfo(response)) return connection;
  std::shared_ptr<VotingServer> entry = wallet->findServer(answered);
  if (!entry) {
    entry = std::make_shared<VotingServer>();
    entry->url = url;
    if (!entry->applyServerInfo(response)) return connection;
    connection.added = wallet->addServer(entry);
    connection.saved = main.onWalletChanged();
  } else {
    if (!entry->applyServerInfo(response)) return connection;
    // Reached at another address: the one chosen is used from now on.
    entry->url = url;
    connection.saved = main.onWalletChanged(false);
  }
  connection.server = entry;
  main.server = entry;
  if (main.userBox) {
    StoreResult last = main.userBox->setValue(UserBoxEnum::userLastServer, Value(entry->url));
    // A failed store of the last server replaces saved only when the wallet save succeeded, so the
    // first error is the one kept.
    if (connection.saved && !last) connection.saved = last;
  }
  if (!connection.saved) Log::e(kTag, "connectToServer; " + connection.saved.error);
  // Without the wallet's password bytes the user ids stay encrypted. A failed decryption is
  // logged, but the connection is still returned.
  if (wallet->pwdBytes && !entry->decryptAccountsUserId(*wallet->pwdBytes)) {
    Log::e(kTag, "connectToServer; a user id could not be decrypted");
  }
  return connection;
}

}  // namespace vorlix
