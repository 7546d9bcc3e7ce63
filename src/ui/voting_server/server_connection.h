#pragma once
// Making a server that answered its details the wallet's current server.
// The wallet keeps one entry per server; connecting refreshes that
// entry in place, so that its accounts and everything holding it stay the
// same objects, and adds an entry only for a server the wallet does not know.

#include <memory>
#include <string>

#include "exchange/server_response.h"
#include "objects/storage/store.h"
#include "objects/voting_server.h"

namespace vorlix {

class MainController;

struct ServerConnection {
  std::shared_ptr<VotingServer> server;  // the wallet's entry, now current
  bool added = false;                    // a new entry was added to the wallet
  StoreResult saved;                     // saving the wallet and the last server
};

// Takes the details of a getServerInfo answer from `url`: finds (or adds)
// the wallet's entry of that server (Wallet::findServer: the same address
// and name, or the same name and keys at another address), refreshes it
// and sets its url to `url`, saves the wallet,
// makes the entry current, stores its url as the last server and decrypts
// the user ids of its accounts. nullptr server when there is no unlocked
// wallet or the answer carries no details; nothing changes then.
ServerConnection connectToServer(MainController& main, const std::string& url,
                                 const ServerResponse& response);

}  // namespace vorlix
