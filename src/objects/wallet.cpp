/*
 * Keeps the wallet. It writes its account and server entries to YAML and reads them back, adds
 * servers and event accounts, and opens every account's keys with the password, which it then
 * holds in pwdBytes. Getting credentials runs as a chain of coroutines:
 * requestVotingCredentialsFromLot redeems a code under a throwaway account, then keySubmission
 * registers fresh keys for the returned participant id, adds the account through addAccount and
 * saves through saveChanges. addAccount and keySubmission need pwdBytes, so decryptAccounts must
 * have succeeded first. The password and the code are overwritten with OPENSSL_cleanse when they
 * are released.
 */
#include "objects/wallet.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <uuid/uuid.h>

#include <algorithm>
#include <ctime>
#include <exception>

#include "exchange/http_controller.h"
#include "message_type/lot_request.h"
#include "utils/file_name.h"
#include "utils/log.h"
#include "utils/s_utils.h"
#include "utils/yaml_converter.h"

namespace vorlix {

namespace {

constexpr const char* kTag = "Wallet";

// A random UUID in lower-case hexadecimal; the 37-byte buffer holds its 36 characters and the
// terminator.
std::string randomUuid() {
  uuid_t uuid;
  uuid_generate_random(uuid);
  char text[37];
  uuid_unparse_lower(uuid, text);
  return text;
}

// Overwrites a secret text when the scope (or coroutine) it guards ends.
class WipedOnExit {
 public:
  // Holds a reference, so the guarded text must live at least as long as the guard; in a coroutine
  // both sit in the same frame.
  explicit WipedOnExit(std::string& text) : _text(text) {}
  WipedOnExit(const WipedOnExit&) = delete;
  WipedOnExit& operator=(const WipedOnExit&) = delete;
  // Overwrites the text's characters in place; the string keeps its length.
  ~WipedOnExit() { OPENSSL_cleanse(_text.data(), _text.size()); }

 private:
  std::string& _text;
};

// A response carrying only the given error message, for refusals decided before any request is
// sent.
ServerResponse failedBeforeSending(std::string message) {
  ServerResponse failed;
  failed.setErrorMessage(std::move(message));
  return failed;
}

}  // namespace

Wallet::~Wallet() {
  // The password is kept as UTF-16 units, so the byte count is the unit count times
  // sizeof(char16_t).
  if (pwdBytes) OPENSSL_cleanse(pwdBytes->data(), pwdBytes->size() * sizeof(char16_t));
}

std::string Wallet::toYaml() {
  // Null while locked; the server entries then get no password for their user ids.
  const PasswordUnits* pwd = pwdBytes ? &*pwdBytes : nullptr;
  List serverList;
  serverList.reserve(servers.size());
  for (const auto& server : servers) {
    if (server) serverList.emplace_back(server->toMap(pwd));
  }
  Map map;
  // Without a wallet account "WALLET" gets an empty Value rather than a map.
  map.set("WALLET", account ? Value(account->toMap(true, pwd)) : Value());
  map.set("SERVER", std::move(serverList));
  return YamlConverter().toYaml(map);
}

std::shared_ptr<Wallet> Wallet::fromYaml(std::string_view text) {
  Map map = YamlConverter().toMap(text);
  auto wallet = std::make_shared<Wallet>();
  // An exception while reading the account or a server entry is logged and ends the reading;
  // whatever was read before it is kept.
  try {
    if (const Map* walletMap = map.get("WALLET").map()) {
      wallet->account = std::make_shared<Account>(Account::fromMap(*walletMap));
    }
    // Server entries are read only after a wallet account was read, since without one the result
    // is nullptr anyway.
    if (wallet->account) {
      if (const List* list = map.get("SERVER").list()) {
        for (const Value& item : *list) {
          const Map* serverMap = item.map();
          // List items that are not maps are skipped.
          if (!serverMap) continue;
          wallet->servers.push_back(
              std::make_shared<VotingServer>(VotingServer::fromMap(*serverMap)));
        }
      }
    }
  } catch (const std::exception& e) {
    Log::e(kTag, std::string("fromYaml error: ") + e.what());
  }
  if (!wallet->account) return nullptr;
  return wallet;
}

bool Wallet::hasUnreadEntries() const {
  return std::any_of(servers.begin(), servers.end(),
                     [](const auto& server) { return server && !server->unreadAccounts.empty(); });
}

bool Wallet::addServer(std::shared_ptr<VotingServer> server) {
  if (!server) return false;
  for (const auto& existing : servers) {
    // The same object is refused by pointer first; findServer then refuses a different object that
    // describes the same server.
    if (existing == server) return false;
  }
  if (findServer(*server)) return false;
  servers.push_back(std::move(server));
  // A refused server leaves the change date as it is.
  updateWalletDateU();
  return true;
}

bool Wallet::addAccount(const VotingServer& server, std::shared_ptr<Account> newAccount) {
  if (!newAccount) return false;
  if (!pwdBytes) {
    Log::e(kTag, "addAccount: the wallet is locked");
    return false;
  }
  // Keys are encrypted before the entry is searched, so they end up encrypted even when no entry
  // matches and false is returned.
  if (!newAccount->encryptKeys(*pwdBytes)) return false;
  for (const auto& entry : servers) {
    // Entries are matched by combined public key, not by address. The entry must have a key, and
    // an unset key on the given server differs from any set one, so a server without a known key
    // never matches.
    if (!entry || !entry->publicKeyConcatB64 ||
        entry->publicKeyConcatB64 != server.publicKeyConcatB64) {
      continue;
    }
    for (const auto& existing : entry->accounts) {
      // The same account object already listed counts as success. This is the case for an event
      // account that keySubmission updated in place.
      if (existing == newAccount) return true;
    }
    entry->accounts.push_back(std::move(newAccount));
    return true;
  }
  Log::e(kTag, "addAccount: the server is not in the wallet");
  return false;
}

std::shared_ptr<Account> Wallet::accountForEvent(const VotingServer& server,
                                                 std::string_view eventId) const {
  for (const auto& candidate : server.accounts) {
    // An account without a user id does not count, even when its event id matches.
    if (candidate && candidate->mode == Mode::voting && candidate->userId &&
        candidate->eventId == eventId) {
      return candidate;
    }
  }
  Log::d(kTag, "accountForEvent: no account for event " + std::string(eventId));
  return nullptr;
}

std::shared_ptr<VotingServer> Wallet::findServer(const VotingServer& server) const {
  // The entry at that address first, so that the one the person chose wins
  // over another address with the same keys.
  const std::string identity = server.identityText();
  for (const auto& entry : servers) {
    if (entry && entry->identityText() == identity) return entry;
  }
  for (const auto& entry : servers) {
    if (entry && entry->sameServerAs(server)) return entry;
  }
  return nullptr;
}

std::shared_ptr<VotingServer> Wallet::getServerByIdHash(std::string_view idHash) const {
  for (const auto& server : servers) {
    if (server && server->idHashCode() == idHash) return server;
  }
  return nullptr;
}

bool Wallet::decryptAccounts(const PasswordUnits& pwd) {
  if (!account || !account->decryptKeys(pwd)) return false;
  // A password held before is overwritten before the new one is copied in over it.
  if (pwdBytes) OPENSSL_cleanse(pwdBytes->data(), pwdBytes->size() * sizeof(char16_t));
  pwdBytes = pwd;
  for (const auto& server : servers) {
    if (!server) continue;
    for (const auto& serverAccount : server->accounts) {
      // An account whose keys do not open stays without key pairs; the
      // failure is logged there.
      if (serverAccount) (void)serverAccount->decryptKeys(pwd);
    }
  }
  return true;
}

void Wallet::updateWalletDateU() {
  // Only the wallet account carries the change date; without one nothing is recorded.
  if (account) account->dateU = dateTimeNow();
}

Task<VotingCredentialResponse> Wallet::keySubmission(std::string credential, VotingEvent event,
                                                     std::shared_ptr<VotingServer> server,
                                                     std::string participantId,
                                                     VotingCredentialResponse response) {
  const std::string eventId = event.eventId;
  // Keep this wallet alive while the exchange runs, when it is shared.
  std::shared_ptr<Wallet> self = weak_from_this().lock();
  // Set to false first so that every early return reports failure; only the last step sets it to
  // true.
  response.keySubmissionOk = false;
  if (!server) {
    response.keySubmissionResponse = failedBeforeSending("Kein Server gewählt.");
    co_return response;
  }
  // Keys the server accepted must end up in the wallet: check first that
  // they can, so that nothing is registered that the wallet cannot keep.
  if (!pwdBytes) {
    response.keySubmissionResponse = failedBeforeSending("Der Schlüsselbund ist gesperrt.");
    co_return response;
  }
  // The same combined-key match that addAccount uses later, so the entry found here is the one the
  // account will be added to.
  const bool serverInWallet =
      server->publicKeyConcatB64 &&
      std::any_of(servers.begin(), servers.end(), [&](const auto& entry) {
        return entry && entry->publicKeyConcatB64 == server->publicKeyConcatB64;
      });
  if (!serverInWallet) {
    response.keySubmissionResponse =
        failedBeforeSending("Der Server ist nicht im Schlüsselbund eingetragen.");
    co_return response;
  }
  // Work on a copy, so that a refused submission leaves the wallet unchanged.
  std::shared_ptr<Account> existing = accountForEvent(*server, eventId);
  auto candidate = existing ? std::make_shared<Account>(*existing) : std::make_shared<Account>();
  // A new account gets mode voting, and a copied one keeps its mode, so eventId is set below only
  // when that mode is voting.
  if (!existing) candidate->mode = Mode::voting;
  // A changed participant id makes the stored encrypted user id stale, so it is dropped; the same
  // id keeps its encrypted form.
  if (candidate->userId != participantId) candidate->userIdEnc.reset();
  candidate->userId = participantId;
  candidate->credential = std::move(credential);
  // Fresh keys are made each time, for an existing account too, and they are encrypted with the
  // wallet password before anything is sent.
  if (!candidate->createNewKeys() || !candidate->encryptKeys(*pwdBytes)) {
    response.keySubmissionResponse =
        failedBeforeSending("Es konnten keine Schlüssel erzeugt werden.");
    co_return response;
  }
  if (candidate->mode == Mode::voting) candidate->eventId = eventId;

  ServerResponse submitted = co_await candidate->submitIdToServer(*server);
  // Only status 200 counts as accepted. Any other answer is passed back as it came, and the wallet
  // stays unchanged.
  if (submitted.statusCode != 200) {
    response.keySubmissionResponse = std::move(submitted);
    co_return response;
  }
  std::shared_ptr<Account> stored = candidate;
  // For an existing account the copy is moved into the shared object, so screens holding that
  // account see the new keys. addAccount then finds it already in the entry and only encrypts its
  // keys again.
  if (existing) {
    *existing = std::move(*candidate);
    stored = existing;
  }
  // The server already holds the new keys at this point, so a failure here is reported by setting
  // an error on its otherwise successful answer.
  if (!addAccount(*server, stored)) {
    submitted.setErrorMessage(
        "Das neue Konto konnte nicht in den Schlüsselbund aufgenommen werden.");
    response.keySubmissionResponse = std::move(submitted);
    co_return response;
  }
  // A wallet without saveChanges counts as a failed save, so keySubmissionOk stays false although
  // the account is in memory.
  StoreResult saved = saveChanges ? saveChanges(*this)
                                  : StoreResult::failure("the wallet has no store to be saved in");
  if (!saved) {
    Log::e(kTag, "keySubmission: saving the wallet failed: " + saved.error);
    submitted.setErrorMessage("Der Schlüsselbund konnte nicht gespeichert werden.");
    response.keySubmissionResponse = std::move(submitted);
    co_return response;
  }
  response.keySubmissionResponse = std::move(submitted);
  response.keySubmissionOk = true;
  co_return response;
}

Task<VotingCredentialResponse> Wallet::requestVotingCredentialsFromLot(
    VotingEvent event, std::string code, std::shared_ptr<VotingServer> server) {
  // Empty when no shared_ptr owns the wallet; the caller must then keep the wallet alive until the
  // coroutine ends.
  std::shared_ptr<Wallet> self = weak_from_this().lock();
  // This copy of the code is overwritten however the redemption ends; once
  // it is encrypted into the request it is not needed any more.
  const WipedOnExit wipeCode(code);
  VotingCredentialResponse result;
  result.lotOk = false;
  if (!server) {
    ServerResponse failed;
    failed.setErrorMessage("Kein Server gewählt.");
    result.lotResponse = std::move(failed);
    co_return result;
  }
  // A throwaway identity that exists for this request only.
  Account temporary;
  // The temporary account's keys are never encrypted or stored; they only sign this one request
  // and open the returned lot content.
  temporary.mode = Mode::voting;
  if (!temporary.createNewKeys()) {
    ServerResponse failed;
    failed.setErrorMessage("Es konnten keine Schlüssel erzeugt werden.");
    result.lotResponse = std::move(failed);
    co_return result;
  }
  // A fresh random UUID on every call serves as its user id.
  temporary.userId = randomUuid();
  std::optional<Map> message = lotRequest(event, code, temporary, *server);
  // Wiped right after use as well as by wipeCode at the end; wiping twice does no harm.
  OPENSSL_cleanse(code.data(), code.size());
  if (!message) {
    ServerResponse failed;
    failed.setErrorMessage("Der Teilnahmecode konnte nicht verschlüsselt werden.");
    result.lotResponse = std::move(failed);
    co_return result;
  }
  HttpController http;
  ServerResponse lotResponse =
      co_await http.serverRequestSigned(temporary, std::move(*message), *server);
  // An answer other than 200 is returned as it stands, with lotOk false.
  if (lotResponse.statusCode != 200) {
    result.lotResponse = std::move(lotResponse);
    co_return result;
  }
  // Used when the answer has neither content nor a rejection reason, or when the content opens
  // without both values and without an error of its own.
  std::string errorText = "Unexpected error";
  const Value& content = lotResponse.map().get("Lot-Content~");
  if (const std::string* contentText = content.string()) {
    std::string trimmed = SUtils::trimAscii(*contentText);
    // Only that it arrived: even encrypted, the content stays out of the log.
    Log::d(kTag, "_requestUserCredentialsFromLot: Lot-Content~ received");
    Credential credential = temporary.decryptCredentialFromLotContent(*server, trimmed);
    // Both values are needed. The lot answer is kept in the result, lotOk is set, and
    // keySubmission receives that result and returns the final one.
    if (credential.participantId && credential.credential) {
      result.lotOk = true;
      result.lotResponse = std::move(lotResponse);
      co_return co_await keySubmission(std::move(*credential.credential), std::move(event),
                                       std::move(server), std::move(*credential.participantId),
                                       std::move(result));
    }
    if (credential.error) errorText = *credential.error;
  } else if (const std::string* reason = lotResponse.map().get("Rejection-Reason").string()) {
    errorText = SUtils::trimAscii(*reason);
  }
  lotResponse.setErrorMessage(errorText);
  result.lotResponse = std::move(lotResponse);
  co_return result;
}

// Empty without a wallet account; otherwise the wallet account's own walledId.
std::string Wallet::walledId() const { return account ? account->walledId() : std::string(); }

std::optional<SecureBytes> Wallet::pwdForStrings() const {
  // Without the wallet account's X25519 key pair there is nothing to hash.
  if (!account || !account->keyPairX) return std::nullopt;
  const SecureBytes& privateKey = account->keyPairX->privateKey;
  SecureBytes digest(32);
  unsigned int length = 0;
  // A failed call, or a digest length other than 32, counts as failure, so any key returned is a
  // full 32 bytes.
  if (EVP_Digest(privateKey.data(), privateKey.size(), digest.data(), &length, EVP_sha256(),
                 nullptr) != 1 ||
      length != 32) {
    Log::e(kTag, "pwdForStrings: hashing failed");
    return std::nullopt;
  }
  return digest;
}

std::string walletExportFileName(const Wallet* wallet, DateTime now) {
  // The DateTime is cast to system_clock precision so that it can become a time_t; the stamp uses
  // local time.
  std::time_t seconds = std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(now));
  std::tm local{};
  localtime_r(&seconds, &local);
  // The yyMMdd-HHmm stamp is 11 characters, so 16 bytes leave room for the terminator.
  char stamp[16];
  std::strftime(stamp, sizeof stamp, "%y%m%d-%H%M", &local);

  std::string name = "Vorlix-{n}-{d}.txt";
  name.replace(name.find("{d}"), 3, stamp);
  if (wallet && wallet->account) {
    // The name is filtered before it replaces {n}: for example "my wallet" becomes "my-wallet".
    name.replace(name.find("{n}"), 3, fileNameRegExp(wallet->account->name));
  }
  return name;
}

}  // namespace vorlix
