#include "objects/voting_server.h"

#include <glib.h>

#include <exception>
#include <functional>

#include "utils/log.h"

namespace vorlix {

namespace {

std::string trimmedText(const Value& value, std::string fallback) {
  const std::string* text = value.string();
  if (!text) return value.isNull() || value.isList() || value.isMap() ? fallback : value.toText();
  auto first = text->find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  auto last = text->find_last_not_of(" \t\r\n");
  return text->substr(first, last - first + 1);
}

}  // namespace

Map VotingServer::toMap(const PasswordUnits* pwd) {
  List list = mergeUnread(accounts, unreadAccounts,
                          [pwd](Account& account) { return Value(account.toMap(false, pwd)); });
  Map map;
  map.set("URL", url);
  map.set("NAME", name);
  map.set("COMMUNITY", community);
  map.set("PUBLIC_KEY_CONCAT_B64", publicKeyConcatB64 ? Value(*publicKeyConcatB64) : Value());
  map.set("ACCOUNTS", std::move(list));
  return map;
}

VotingServer VotingServer::fromMap(const Map& map) {
  VotingServer server;
  server.url = trimmedText(map.get("URL"), "");
  server.name = trimmedText(map.get("NAME"), "");
  server.community = trimmedText(map.get("COMMUNITY"), "");
  const Value& concat = map.get("PUBLIC_KEY_CONCAT_B64");
  if (!concat.isNull()) server.setPublicKeyConcat(trimmedText(concat, ""));
  if (const List* list = map.get("ACCOUNTS").list()) {
    for (const Value& item : *list) {
      const Map* accountMap = item.map();
      if (!accountMap) continue;
      try {
        server.accounts.push_back(std::make_shared<Account>(Account::fromMap(*accountMap)));
      } catch (const std::exception& e) {
        Log::e("VotingServer",
               "an account of " + server.url + " cannot be read and is kept as it is: " + e.what());
        server.unreadAccounts.push_back({server.accounts.size(), item, e.what()});
      }
    }
  }
  return server;
}

void VotingServer::setPublicKeyConcat(std::string_view concatB64) {
  publicKeyConcatB64 = std::string(concatB64);
  PublicKeys keys = MyEcCrypt::publicKeysFromConcatText(concatB64);
  publicKeyX = keys.x;
  publicKeyEd = keys.ed;
}

std::string VotingServer::identityText() const {
  std::string scheme;
  std::string host;
  gchar* parsedScheme = nullptr;
  gchar* parsedHost = nullptr;
  if (g_uri_split(url.c_str(), G_URI_FLAGS_NONE, &parsedScheme, nullptr, &parsedHost, nullptr,
                  nullptr, nullptr, nullptr, nullptr)) {
    if (parsedScheme) scheme = parsedScheme;
    if (parsedHost) host = parsedHost;
  }
  g_free(parsedScheme);
  g_free(parsedHost);
  return scheme + "-" + host + "-" + name;
}

std::string VotingServer::idHashCode() const {
  return std::to_string(std::hash<std::string>{}(identityText()));
}

std::shared_ptr<Account> VotingServer::getVotingAccountForEvent(std::string_view eventId) const {
  for (const auto& account : accounts) {
    if (account && account->mode == Mode::voting && account->eventId == eventId) return account;
  }
  return nullptr;
}

bool VotingServer::decryptAccountsUserId(const PasswordUnits& pwd) {
  bool allOk = true;
  for (const auto& account : accounts) {
    if (account && !account->decryptUserId(pwd)) allOk = false;
  }
  return allOk;
}

}  // namespace vorlix
