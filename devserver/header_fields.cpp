/*
 * Checks a request's header fields against a fixed table of value kinds: a field whose key is in
 * the table must hold the listed kind, a field ending in "~" must be text, nulls pass, and the
 * first mismatch refuses with a German message built from kindName.
 */
#include "header_fields.h"

#include <string>

#include "request.h"

namespace vorlix::devserver {

namespace {

enum class Kind { text, flag, integer, list, map };

struct FieldKind {
  std::string_view key;
  Kind kind;
};

// Keys missing here are not checked at all; adding an entry subjects every request carrying that
// field to the kind test.
constexpr FieldKind kHeaderFields[] = {
    {"Message-Type", Kind::text},
    {"From", Kind::text},
    {"Public-Key", Kind::text},
    {"Group-Id", Kind::text},
    {"Event-Id", Kind::text},
    {"Voting-Id", Kind::text},
    {"Participant-Id", Kind::text},
    {"Voting-Status", Kind::text},
    {"Content", Kind::text},
    {"Include-Events", Kind::flag},
    {"Include-Subgroups", Kind::flag},
    {"Include-Admin-Info", Kind::flag},
    {"Include-Voting-Count", Kind::flag},
    {"Include-Open-Votings", Kind::flag},
    {"Count", Kind::integer},
    {"Votes", Kind::list},
    {"Lot-Codes", Kind::list},
    {"Participants", Kind::list},
    {"Event-Data", Kind::map},
    {"Voting-Data", Kind::map},
};

bool hasKind(const Value& value, Kind kind) {
  switch (kind) {
    case Kind::text:
      return value.isString();
    case Kind::flag:
      return value.isBool();
    case Kind::integer:
      return value.isInt();
    case Kind::list:
      return value.isList();
    case Kind::map:
      return value.isMap();
  }
  // Reached only for a kind outside the enum, which then never matches.
  return false;
}

const char* kindName(Kind kind) {
  switch (kind) {
    case Kind::text:
      return "ein Text";
    case Kind::flag:
      return "true oder false";
    case Kind::integer:
      return "eine ganze Zahl";
    case Kind::list:
      return "eine Liste";
    case Kind::map:
      return "eine Map";
  }
  return "";
}

}  // namespace

void checkHeaderFields(const Map& fields) {
  for (const auto& entry : fields) {
    // Null is skipped before the "~" test, so an encrypted field sent without value passes too.
    if (entry.value.isNull()) continue;
    // Encrypted fields carry their text form ("counter block:ciphertext").
    if (entry.key.ends_with("~")) {
      if (!entry.value.isString()) throw Refusal(400, entry.key + " muss ein Text sein");
      continue;
    }
    for (const auto& field : kHeaderFields) {
      if (field.key == entry.key && !hasKind(entry.value, field.kind)) {
        throw Refusal(400, entry.key + " muss " + kindName(field.kind) + " sein");
      }
    }
  }
}

}  // namespace vorlix::devserver
