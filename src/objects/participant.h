#pragma once
// One member of an organisation as an event administrator keeps it in the
// event's member store: the imported membership number, the participant id
// the key manager named for it, the member's registered public keys, the
// participation code assigned to it and whether that code was deposited.

#include <cstdint>
#include <optional>
#include <string>

#include "utils/crypt/my_ec_crypt.h"
#include "utils/value.h"

namespace vorlix {

struct Participant {
  static constexpr const char* kKeyPrefix = "ID-";

  std::string id;                // membership number as imported
  std::optional<std::string> p;  // participant id on the server
  std::optional<std::string> k;  // concatenated public keys (Base64)
  std::optional<int64_t> lk;     // store key of the assigned code in the code store
  bool d = false;                // the deposit of that code was accepted

  // Not stored.
  std::optional<std::string> codeText;  // the assigned code, while sending
  std::optional<PublicKey> publicKeyX;
  std::optional<PublicKey> publicKeyEd;

  // The key in the member store: "ID-" + id.
  [[nodiscard]] std::string userKey() const;
  static std::string userKeyOf(const std::string& id);

  // {"id", "p", "k", "lk", "d"}; absent values are null.
  [[nodiscard]] Map toJson() const;

  // The record form in the member store: a list of five fields, 0 = id,
  // 1 = p, 2 = k, 3 = lk, 4 = d.
  [[nodiscard]] Value toRecord() const;
  // Nothing when the record is no such list (or map of numbered fields) or
  // has no id.
  static std::optional<Participant> fromRecord(const Value& record);

  // Trims k (keeping the trimmed text) and parses the X25519 and Ed25519
  // keys from it; true only when both were found, otherwise both are unset.
  bool createPublicKeysFromConcat();

  // Sets the participant id. When it differs from the one held, the keys
  // read for the old id (k and the parsed keys) are dropped, so that no
  // code is encrypted for another person's key.
  void setParticipantId(std::optional<std::string> participantId);

  // Equal stored fields (the transient ones are not compared).
  [[nodiscard]] bool sameRecord(const Participant& other) const;
};

}  // namespace vorlix
