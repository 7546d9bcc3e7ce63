/*
 * Holds a participant's key pairs and identity and converts them to and from stored wallet or
 * server-account maps. createNewKeys makes the pairs; encryptKeys and encryptUserId protect the
 * private keys and the user id with the password as Base64 text, and decryptKeys and decryptUserId
 * restore them, so an account read from storage must be decrypted before it can encrypt, decrypt
 * or take part in a signed request. toMap and fromMap use the same key names, with helpers that
 * keep a saved entry reading back unchanged. The server methods send key-submission and
 * participant-details requests signed, or decrypt a credential from lot content.
 */
#include "objects/account.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "exchange/http_controller.h"
#include "message_type/key_submission.h"
#include "message_type/participant_details_request.h"
#include "objects/voting_server.h"
#include "utils/crypt/base64.h"
#include "utils/crypt/crypto_error.h"
#include "utils/log.h"
#include "utils/s_utils.h"
#include "utils/yaml_converter.h"

namespace vorlix {

namespace {

constexpr const char* kTag = "Account";

// A stored scalar as text: texts trimmed, numbers and booleans in their text
// form; nothing for null, lists and maps. The text null counts as nothing:
// the writer puts it out as null, so only that reading stays the same when
// the account is saved and read again.
std::optional<std::string> textOf(const Value& value) {
  switch (value.type()) {
    case Value::Type::String: {
      std::string text = SUtils::trimAscii(value.asString());
      if (text == "null") return std::nullopt;
      return text;
    }
    case Value::Type::Int:
    case Value::Type::Double:
    case Value::Type::Bool:
      return value.toText();
    default:
      return std::nullopt;
  }
}

// A missing text is written as null, which textOf reads back as missing again.
Value optionalText(const std::optional<std::string>& text) { return text ? Value(*text) : Value(); }

Value dateValue(const std::optional<DateTime>& date) {
  return date ? Value(toIso8601Local(*date)) : Value();
}

// A null entry gives no date; any other value that is not a parseable date-time throws, and
// fromMap lets that reach its caller.
std::optional<DateTime> readDate(const Map& map, std::string_view key) {
  const Value& value = map.get(key);
  if (value.isNull()) return std::nullopt;
  // The text "null", a list or a map yields no text here and so throws, unlike a real null value.
  auto text = textOf(value);
  if (!text) throw std::runtime_error(std::string(key) + " is not a date-time");
  auto parsed = parseIso8601(*text);
  if (!parsed) throw std::runtime_error(std::string(key) + " is not a date-time: " + *text);
  // A zone can move a date out of the four-digit years that the written form
  // holds; such a date would not read again once saved.
  if (!parseIso8601(toIso8601Local(*parsed))) {
    throw std::runtime_error(std::string(key) + " cannot be written back: " + *text);
  }
  return parsed;
}

// Encrypts the secret under the password and returns it as Base64, the form kept in the _ENC
// fields and in USER_ID~.
std::string protect(std::span<const uint8_t> secret, const PasswordUnits& pwd) {
  return base64Encode(MyAesCrypt::encryptKey(secret, pwd));
}

// Reverses protect: a missing field or bad Base64 throws a CryptoError naming the field, and
// whatever decryptKey throws reaches the caller's catch.
SecureBytes unprotect(const std::optional<std::string>& blobB64, const PasswordUnits& pwd,
                      const char* what) {
  if (!blobB64) throw CryptoError(std::string(what) + " is missing");
  auto blob = base64Decode(SUtils::trimAscii(*blobB64));
  if (!blob) throw CryptoError(std::string(what) + " is not valid Base64");
  return MyAesCrypt::decryptKey(*blob, pwd);
}

}  // namespace

std::string modeText(Mode mode) { return mode == Mode::wallet ? "Mode.wallet" : "Mode.voting"; }

// Any text other than Mode.wallet, an empty one too, reads as voting mode.
Mode modeFromText(std::string_view text) {
  return text == "Mode.wallet" ? Mode::wallet : Mode::voting;
}

// Only public_key is read; a value that is not a map leaves the key unset.
ParticipantData ParticipantData::fromMap(const Value& map) {
  ParticipantData data;
  if (const Map* m = map.map()) data.publicKey = textOf(m->get("public_key"));
  return data;
}

// Makes new X and Ed key pairs and sets both dates to now; the account's pairs are replaced only
// when both were made, and any error is logged and gives false.
bool Account::createNewKeys() {
  try {
    auto x = MyEcCrypt::createKeyPairX();
    auto ed = MyEcCrypt::createKeyPairEd();
    if (!x || !ed) throw CryptoError("no key pair");
    keyPairX = std::move(x);
    keyPairEd = std::move(ed);
    dateC = dateTimeNow();
    dateU = dateC;
    return true;
  } catch (const std::exception& e) {
    Log::e(kTag, std::string("createNewKeys error: ") + e.what());
    return false;
  }
}

// Protects the X private key and the Ed seed, so both pairs must be in memory; both texts are made
// before either field is set, so a failure leaves the stored fields as they were.
bool Account::encryptKeys(const PasswordUnits& pwd) {
  try {
    if (!keyPairX || !keyPairEd) throw CryptoError("no key pairs to encrypt");
    std::string x = protect(keyPairX->privateKey.span(), pwd);
    std::string ed = protect(keyPairEd->seed.span(), pwd);
    privateKeyXB64Enc = std::move(x);
    privateKeyEdB64Enc = std::move(ed);
    return true;
  } catch (const std::exception& e) {
    Log::e(kTag, std::string("encryptKeys error: ") + e.what());
    return false;
  }
}

// Without a stored X field it returns false at once, logging nothing; a missing Ed field throws in
// unprotect and is logged. Both pairs are rebuilt before either is assigned, so a failure keeps
// the pairs already in memory.
bool Account::decryptKeys(const PasswordUnits& pwd) {
  if (!privateKeyXB64Enc) return false;
  try {
    SecureBytes x = unprotect(privateKeyXB64Enc, pwd, "PRIVATE_KEY_X_ENC");
    SecureBytes ed = unprotect(privateKeyEdB64Enc, pwd, "PRIVATE_KEY_ED_ENC");
    KeyPairX pairX = MyEcCrypt::createKeyPairXFromSeed(x.span());
    KeyPairEd pairEd = MyEcCrypt::createKeyPairEdFromSeed(ed.span());
    keyPairX = std::move(pairX);
    keyPairEd = std::move(pairEd);
    if (Log::debugEnabled()) Log::d(kTag, "decryptKeys for " + userId.value_or("null") + ": OK");
    return true;
  } catch (const std::exception& e) {
    Log::e(kTag, "decryptKeys for " + userId.value_or("null") + " error: " + e.what());
    return false;
  }
}

// Without a user id there is nothing to protect, and it reports success; otherwise userIdEnc is
// replaced.
bool Account::encryptUserId(const PasswordUnits& pwd) {
  if (!userId) return true;
  try {
    userIdEnc = protect(asBytes(*userId), pwd);
    return true;
  } catch (const std::exception& e) {
    Log::e(kTag, std::string("encryptUserId error: ") + e.what());
    return false;
  }
}

// Without a protected id it reports success and leaves userId as it is; on success the decrypted
// text overwrites userId.
bool Account::decryptUserId(const PasswordUnits& pwd) {
  if (!userIdEnc) return true;
  try {
    SecureBytes plain = unprotect(userIdEnc, pwd, "USER_ID~");
    userId = toString(plain.span());
    return true;
  } catch (const std::exception& e) {
    Log::e(kTag, std::string("decryptUserId error: ") + e.what());
    return false;
  }
}

std::optional<PublicKey> Account::publicKeyX() const {
  if (!keyPairX) return std::nullopt;
  return keyPairX->publicKey;
}

std::optional<PublicKey> Account::publicKeyEd() const {
  if (!keyPairEd) return std::nullopt;
  return keyPairEd->publicKey;
}

// Empty unless both pairs are in memory; the Ed key goes first, and this text is what
// checkUsersPubKeyOnServer compares with the server's copy.
std::string Account::publicKeysConcat() const {
  if (!keyPairEd || !keyPairX) return {};
  return MyEcCrypt::concatPublicKeys(keyPairEd->publicKey, keyPairX->publicKey);
}

std::string Account::walledId() const {
  if (!keyPairX) return {};
  return MyEcCrypt::hashFromPublicKeyX(keyPairX->publicKey);
}

// Needs the server's X public key, then hands over to encryptWsServerMessage, whose error log uses
// this method's name.
std::optional<std::string> Account::encryptServerMessage(std::string_view text,
                                                         const VotingServer& server) const {
  if (!server.publicKeyX) {
    Log::e(kTag, "encryptServerMessage error: the server's public key is unknown");
    return std::nullopt;
  }
  return encryptWsServerMessage(text, *server.publicKeyX);
}

std::optional<std::string> Account::decryptServerMessage(std::string_view text,
                                                         const VotingServer& server) const {
  try {
    if (!keyPairX) throw CryptoError("the account has no key pair");
    if (!server.publicKeyX) throw CryptoError("the server's public key is unknown");
    std::string oneLine(text);
    // Newlines are removed first, so a ciphertext wrapped over several lines still decrypts.
    std::erase(oneLine, '\n');
    return MyAesCrypt::decryptMessage(*keyPairX, oneLine, *server.publicKeyX);
  } catch (const std::exception& e) {
    Log::e(kTag, std::string("decryptServerMessage error: ") + e.what());
    return std::nullopt;
  }
}

// Encrypts for any peer's X public key, not only a stored server key; a missing own pair or a
// thrown error is logged and gives nothing.
std::optional<std::string> Account::encryptWsServerMessage(std::string_view text,
                                                           const PublicKey& peerX) const {
  try {
    if (!keyPairX) throw CryptoError("the account has no key pair");
    return MyAesCrypt::encryptMessage(*keyPairX, text, peerX);
  } catch (const std::exception& e) {
    Log::e(kTag, std::string("encryptServerMessage error: ") + e.what());
    return std::nullopt;
  }
}

// Valid with both pairs in memory or with both encrypted private keys stored, so an entry just
// read from storage is valid before decryptKeys.
bool Account::isValidAccount() const {
  return (keyPairX && keyPairEd) || (privateKeyXB64Enc && privateKeyEdB64Enc);
}

bool Account::isVoted(std::string_view votingId) const {
  return std::find(votings.begin(), votings.end(), votingId) != votings.end();
}

// Records each id at most once, but dateU moves to now on every call, a repeated id too.
void Account::saveVoted(const std::string& votingId) {
  if (!isVoted(votingId)) votings.push_back(votingId);
  dateU = dateTimeNow();
}

std::string Account::title() const {
  if (!name.empty()) return name;
  return userId.value_or("");
}

// Wallet entries keep the plain user id and the name; server-account entries keep only the
// protected id, plus event, lot code and votings. For a server account the call may set userIdEnc,
// which is why it is not const.
Map Account::toMap(bool isWallet, const PasswordUnits* pwd) {
  Map map;
  if (isWallet) {
    map.set("PRIVATE_KEY_X_ENC", optionalText(privateKeyXB64Enc));
    map.set("PRIVATE_KEY_ED_ENC", optionalText(privateKeyEdB64Enc));
    map.set("USER_ID", optionalText(userId));
    map.set("NAME", name);
    map.set("DATE_C", dateValue(dateC));
    map.set("DATE_U", dateValue(dateU));
    map.set("MODE", modeText(mode));
    return map;
  }
  if (!userIdEnc && userId) {
    // The plain user id of a server account is never written.
    if (pwd) {
      // A failure is logged there; the entry is then written without it.
      if (!encryptUserId(*pwd)) Log::e(kTag, "toMap: the user id could not be protected");
    } else {
      Log::e(kTag, "toMap: no password to protect the user id");
    }
  }
  // If protecting failed or no password was given, USER_ID~ is written as null, so the entry
  // carries no user id in any form.
  map.set("USER_ID~", optionalText(userIdEnc));
  map.set("PRIVATE_KEY_X_ENC", optionalText(privateKeyXB64Enc));
  map.set("PRIVATE_KEY_ED_ENC", optionalText(privateKeyEdB64Enc));
  map.set("DATE_C", dateValue(dateC));
  map.set("DATE_U", dateValue(dateU));
  map.set("MODE", modeText(mode));
  map.set("LOT_CODE~", optionalText(lotCodeEnc));
  // EVENT_ID is left out when missing and VOTINGS when empty, whereas the other keys are written
  // as null.
  if (eventId) map.set("EVENT_ID", *eventId);
  if (!votings.empty()) {
    List list;
    list.reserve(votings.size());
    for (const auto& id : votings) list.emplace_back(id);
    map.set("VOTINGS", std::move(list));
  }
  return map;
}

// Reads both kinds of entry from the same keys; keys of the other kind read as missing, and NAME
// as empty. Errors from readDate are not caught here.
Account Account::fromMap(const Map& map) {
  Account account;
  auto modeValue = textOf(map.get("MODE"));
  account.mode = modeFromText(modeValue.value_or(""));
  account.userId = textOf(map.get("USER_ID"));
  account.userIdEnc = textOf(map.get("USER_ID~"));
  account.name = textOf(map.get("NAME")).value_or("");
  account.privateKeyXB64Enc = textOf(map.get("PRIVATE_KEY_X_ENC"));
  account.privateKeyEdB64Enc = textOf(map.get("PRIVATE_KEY_ED_ENC"));
  account.eventId = textOf(map.get("EVENT_ID"));
  account.lotCodeEnc = textOf(map.get("LOT_CODE~"));
  account.dateC = readDate(map, "DATE_C");
  account.dateU = readDate(map, "DATE_U");
  if (const List* list = map.get("VOTINGS").list()) {
    for (const Value& item : *list) {
      // A blank id names no voting, and it would be written as a null item
      // that the next reading drops, so the wallet text would change.
      auto id = textOf(item);
      if (id && !id->empty()) account.votings.push_back(std::move(*id));
    }
  }
  return account;
}

// Both requests read the account and the server before they return; neither
// needs to outlive the returned task.
Task<ServerResponse> Account::submitIdToServer(const VotingServer& server) const {
  // Without a credential, or when it cannot be encrypted, a ready task holds only an error message
  // and nothing is sent.
  if (!credential) {
    ServerResponse response;
    response.setErrorMessage("Credential nay not be null");
    return readyTask(std::move(response));
  }
  std::optional<Map> message = keySubmission(*this, server);
  if (!message) {
    ServerResponse response;
    response.setErrorMessage("Der Verifizierungscode konnte nicht verschlüsselt werden.");
    return readyTask(std::move(response));
  }
  HttpController http;
  return http.serverRequestSigned(*this, std::move(*message), server);
}

// Whether the participant data of an answer names the account's own keys.
static Task<PubKeysOnServerCheck> compareWithOwnKeys(Task<ServerResponse> exchange,
                                                     std::string own) {
  // Awaits the exchange; valid is set only for status 200 with Participant-Data whose public_key
  // equals own exactly, and any other answer is passed on as it came. own is taken by value, so it
  // lives in the coroutine frame after the caller returns.
  PubKeysOnServerCheck result;
  ServerResponse response = co_await exchange;
  if (response.statusCode == 200 && response.map().contains("Participant-Data")) {
    ParticipantData data = ParticipantData::fromMap(response.map().get("Participant-Data"));
    Log::d(kTag, "checkUsersPubKeyOnServer; participantData.publicKey; " +
                     data.publicKey.value_or("null") + "; publicKeysConcat:" + own);
    result.valid = data.publicKey ? *data.publicKey == own : false;
    response.payload = data;
  }
  result.response = std::move(response);
  co_return result;
}

// Without a user id nothing is sent and a default check comes back; otherwise the own text is
// built now and compared when the answer arrives.
Task<PubKeysOnServerCheck> Account::checkUsersPubKeyOnServer(const VotingServer& server) const {
  if (!userId) return readyTask(PubKeysOnServerCheck{});
  HttpController http;
  return compareWithOwnKeys(
      http.serverRequestSigned(*this, participantDetailsRequest(*this), server),
      publicKeysConcat());
}

// Decrypts the lot content with the account's X pair and the server's X key, reads it as YAML and
// takes participant_id and credential from it. An empty plain text gives an empty result; any
// error goes into error, with whatever fields were read before it.
Credential Account::decryptCredentialFromLotContent(const VotingServer& server,
                                                    std::string_view content) const {
  Credential result;
  try {
    if (!keyPairX) throw CryptoError("the account has no key pair");
    if (!server.publicKeyX) throw CryptoError("the server's public key is unknown");
    std::string oneLine(content);
    std::erase(oneLine, '\n');
    std::string plain =
        SUtils::trimAscii(MyAesCrypt::decryptMessage(*keyPairX, oneLine, *server.publicKeyX));
    if (plain.empty()) return result;
    // A credential of digits only must stay text (leading zeros): read it
    // behind a letter that is removed again afterwards.
    const std::string marker = "credential: ";
    // For example "credential: 0042" becomes "credential: A0042", which reads as the text "A0042";
    // only the first occurrence of the marker gets the letter.
    if (auto at = plain.find(marker); at != std::string::npos) {
      plain.insert(at + marker.size(), "A");
    }
    // Read without the converter's error log, which would show the text.
    Value read = YamlConverter().toDynamicUnCatch(plain);
    const Map* map = read.map();
    if (!map) throw std::runtime_error("the code content is not a map");
    result.participantId = textOf(map->get("participant_id"));
    result.credential = textOf(map->get("credential"));
    // Exactly one leading A is removed, so a credential that itself begins with A keeps that
    // letter.
    if (result.credential && !result.credential->empty() && result.credential->front() == 'A') {
      result.credential->erase(0, 1);
    }
  } catch (const std::exception& e) {
    result.error = e.what();
  }
  return result;
}

}  // namespace vorlix
