/*
 * Converts a member between its store record, its JSON map and its parsed public keys. toRecord
 * writes the five numbered fields that fromRecord reads back, and fromRecord checks the kind of
 * every field before it builds a member. sameRecord compares only those stored fields.
 * createPublicKeysFromConcat fills the two transient keys from k, and setParticipantId drops k and
 * those keys whenever the participant id changes, so the keys have to be parsed again after a new
 * id.
 */
#include "objects/participant.h"

#include "utils/crypt/base64.h"
#include "utils/log.h"
#include "utils/s_utils.h"

namespace vorlix {
namespace {

// Size of one public key in bytes; the Base64 text in k must decode to two of them, 64 bytes.
constexpr size_t kKeyBytes = 32;

// A present text value gives its text; a missing value, null or any other kind gives none.
std::optional<std::string> optionalText(const Value* value) {
  if (value && value->isString()) return value->asString();
  return std::nullopt;
}

}  // namespace

// For example, id "4711" gives "ID-4711".
std::string Participant::userKeyOf(const std::string& id) { return kKeyPrefix + id; }

std::string Participant::userKey() const { return userKeyOf(id); }

Map Participant::toJson() const {
  return Map{{"id", id},
             {"p", p ? Value(*p) : Value()},
             {"k", k ? Value(*k) : Value()},
             {"lk", lk ? Value(*lk) : Value()},
             {"d", d}};
}

Value Participant::toRecord() const {
  return Value(List{Value(id), p ? Value(*p) : Value(), k ? Value(*k) : Value(),
                    lk ? Value(*lk) : Value(), Value(d)});
}

std::optional<Participant> Participant::fromRecord(const Value& record) {
  // Numbered fields: a list, or a map with the keys "0" to "4".
  const Value* fields[5] = {};
  // A list shorter than five leaves the later entries null, and so does a map without some
  // numbered keys; the checks below read a null entry as an absent field.
  if (const List* list = record.list()) {
    for (size_t i = 0; i < 5 && i < list->size(); ++i) fields[i] = &(*list)[i];
  } else if (const Map* map = record.map()) {
    for (size_t i = 0; i < 5; ++i) fields[i] = map->find(std::to_string(i));
  } else {
    return std::nullopt;
  }
  // Only the id is required, and it must be non-empty text; every other field may be absent or
  // null.
  if (!fields[0] || !fields[0]->isString() || fields[0]->asString().empty()) return std::nullopt;
  for (size_t i : {1, 2}) {
    // A field of the wrong kind, such as a number in p, rejects the whole record rather than being
    // dropped.
    if (fields[i] && !(fields[i]->isString() || fields[i]->isNull())) return std::nullopt;
  }
  if (fields[3] && !(fields[3]->isInt() || fields[3]->isNull())) return std::nullopt;
  if (fields[4] && !(fields[4]->isBool() || fields[4]->isNull())) return std::nullopt;

  Participant member;
  member.id = fields[0]->asString();
  member.p = optionalText(fields[1]);
  member.k = optionalText(fields[2]);
  if (fields[3] && fields[3]->isInt()) member.lk = fields[3]->asInt();
  // An absent or null flag reads as false.
  member.d = fields[4] && fields[4]->isBool() && fields[4]->asBool();
  return member;
}

bool Participant::createPublicKeysFromConcat() {
  // Cleared first so that every return below except the last leaves both keys unset.
  publicKeyX.reset();
  publicKeyEd.reset();
  if (!k) return false;
  // The trimmed text replaces k, so later reads and the stored record see it without the
  // surrounding whitespace.
  k = SUtils::trimAscii(*k);
  auto bytes = base64Decode(*k);
  // Exactly one Ed25519 and one X25519 key: a shorter or longer text would
  // give a key that no key agreement accepts.
  if (!bytes || bytes->size() != 2 * kKeyBytes) {
    Log::e("Participant", "createPublicKeysFromConcat: the key text holds no pair of keys");
    return false;
  }
  PublicKeys keys = MyEcCrypt::createPublicKeysFromConcat(*bytes);
  // If the parser yields only one key or none, nothing is assigned and both keys stay unset.
  if (!keys.x || !keys.ed) return false;
  publicKeyX = std::move(keys.x);
  publicKeyEd = std::move(keys.ed);
  return true;
}

void Participant::setParticipantId(std::optional<std::string> participantId) {
  // An unchanged id, including none replaced by none, keeps k and the parsed keys.
  if (participantId == p) return;
  p = std::move(participantId);
  k.reset();
  publicKeyX.reset();
  publicKeyEd.reset();
}

// codeText and the parsed keys are not part of the comparison.
bool Participant::sameRecord(const Participant& other) const {
  return id == other.id && p == other.p && k == other.k && lk == other.lk && d == other.d;
}

}  // namespace vorlix
