#pragma once
// A voting server as the wallet keeps it: its address, names, public keys and
// the person's accounts on it.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "async/task.h"
#include "exchange/server_response.h"
#include "objects/account.h"
#include "objects/group.h"
#include "objects/unread_entry.h"
#include "objects/voting_event.h"
#include "utils/crypt/my_aes_crypt.h"
#include "utils/crypt/my_ec_crypt.h"
#include "utils/value.h"

namespace vorlix {

// What a server-details answer tells about the server.
struct ServerDetails {
  std::string publicKeyConcatB64;
  std::string name;
  std::string community;
  std::optional<std::string> keyManager;
  std::vector<Group> groups;
};

class VotingServer;

// A server address as it identifies the server: scheme and host in lower
// case, the port unless it is the scheme's default, the path without
// trailing "/", and the query. A text that is no URI stays as it is.
[[nodiscard]] std::string serverAddressKey(std::string_view url);

// The servers the directory service offers, or why there are none.
struct ServerDirectory {
  std::vector<VotingServer> servers;
  std::optional<std::string> error;
};

class VotingServer {
 public:
  std::string url;
  std::string name;
  std::string community;
  std::optional<std::string> publicKeyConcatB64;
  std::optional<std::string> keyManager;
  // Shared so that screens may hold an account while the list grows.
  std::vector<std::shared_ptr<Account>> accounts;
  // Stored accounts that could not be read; written back unchanged.
  std::vector<UnreadEntry> unreadAccounts;
  bool fromServerList = false;
  // Cache of the event lists by group id, and the server's groups; neither
  // is stored.
  std::map<std::string, std::vector<VotingEvent>> eventLists;
  std::vector<Group> groups;
  std::optional<PublicKey> publicKeyX;
  std::optional<PublicKey> publicKeyEd;

  // The stored form: "URL", "NAME", "COMMUNITY", "PUBLIC_KEY_CONCAT_B64",
  // "ACCOUNTS" (each account in its server form, user ids encrypted with pwd).
  Map toMap(const PasswordUnits* pwd);
  // Reads the stored form and splits the combined key into publicKeyX and
  // publicKeyEd. An account that cannot be read is kept in unreadAccounts
  // (logged at error level); the other accounts are read all the same.
  static VotingServer fromMap(const Map& map);

  // Splits a combined public-key text into publicKeyX and publicKeyEd.
  void setPublicKeyConcat(std::string_view concatB64);

  // The address (serverAddressKey) + "-" + name. Entries with equal texts
  // are the same server.
  [[nodiscard]] std::string identityText() const;
  // A decimal hash of identityText(); compared within one run only.
  [[nodiscard]] std::string idHashCode() const;
  // The same server: the same identity text, or, at another address, the
  // same name and the same public keys. Two addresses are two servers
  // unless the keys say otherwise.
  [[nodiscard]] bool sameServerAs(const VotingServer& other) const;

  // The first voting account bound to the event.
  [[nodiscard]] std::shared_ptr<Account> getVotingAccountForEvent(std::string_view eventId) const;
  // Errors of a server-details answer; the status of such an answer stays 200.
  static constexpr const char* kMissingPublicKey = "Missing PublicKey";
  static constexpr const char* kWrongServer = "Wrong Server, can not talk with him";
  static constexpr const char* kBadPublicKeys = "Can not create Public Keys";
  static constexpr const char* kNoName = "NoNameDefined";

  // The server-details exchange with url: unsigned without an account,
  // signed by it otherwise. A readable answer carries a ServerDetails as
  // payload; applyServerInfo takes it over. Every failure is the response's
  // error (callers test hasError(), not the status).
  [[nodiscard]] Task<ServerResponse> getServerInfo(const Account* account) const;
  // Takes keys, name, community, key manager and groups of a getServerInfo
  // answer; false (nothing changed) when it carries no details.
  [[nodiscard]] bool applyServerInfo(const ServerResponse& response);
  // The details a getServerInfo answer carries, or nullptr.
  [[nodiscard]] static const ServerDetails* serverDetailsOf(const ServerResponse& response);

  // The "group-list-request", unsigned, with the account as sender when one
  // is given. A readable answer carries the groups (std::vector<Group>) as
  // payload; applyGroupList refills groups with them.
  [[nodiscard]] Task<ServerResponse> sGroupListRequest(const Account* account,
                                                       bool includeAdminInfo = false) const;
  [[nodiscard]] bool applyGroupList(const ServerResponse& response);
  // None for an empty id or one that no group has.
  [[nodiscard]] std::optional<Group> getGroupById(std::string_view id) const;

  // The events of the group, unsigned, with the account as sender when one
  // is given. Only an explicit force of false answers from eventLists,
  // without a request, when the cached list is not empty. Every answer
  // carries a std::vector<VotingEvent> payload: the events in the server's
  // order, empty when the exchange failed. An event that cannot be read
  // makes the whole answer unreadable (status 500, its error set, no
  // events). applyEventList stores the payload in eventLists.
  [[nodiscard]] Task<ServerResponse> eventsByGroup(const Account* account, const Group& group,
                                                   std::optional<bool> force, bool includeAdminInfo,
                                                   bool includeOpenVotings = false) const;
  // Keeps the events of an eventsByGroup answer (none: the empty list) as
  // the group's cached list.
  void applyEventList(const std::string& groupId, const ServerResponse& response);
  // The events an eventsByGroup answer carries; empty without any.
  [[nodiscard]] static std::vector<VotingEvent> eventListOf(const ServerResponse& response);
  // The event with that id in the group's cached list.
  [[nodiscard]] std::optional<VotingEvent> getEventById(const Group& group,
                                                        std::string_view eventId) const;

  // The servers of the directory service, whose address is the
  // --directory-url setting or else the "URL" of the built-in
  // assets/server_list.txt. Any failure leaves the list empty and names
  // the cause in `error`.
  [[nodiscard]] static Task<ServerDirectory> createServerListFromAssetUrl();
  // The entries of a directory answer's "Server-List"; an error when it has none.
  [[nodiscard]] static ServerDirectory readServerList(const Map& body);
  // The directory address: the setting, or the built-in file's "URL"
  // ("https://" when it has none); none, with the cause in *error, when the
  // file cannot be read.
  [[nodiscard]] static std::optional<std::string> directoryUrl(std::string* error);

  // decryptUserId for every account; false when any of them failed.
  [[nodiscard]] bool decryptAccountsUserId(const PasswordUnits& pwd);
};

}  // namespace vorlix
