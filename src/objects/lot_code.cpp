/*
 * Converts a LotCode to its JSON, text and record forms, reads it back from a record, and names
 * its status.
 */
#include "objects/lot_code.h"

namespace vorlix {

// An absent code is written as null, and the status always goes with it.
Map LotCode::toJson() const { return Map{{"c", c ? Value(*c) : Value()}, {"s", s}}; }

std::string LotCode::toString() const { return c ? *c : "null"; }

std::string LotCode::statusText() const { return statusText(s); }

// Any other value, such as 5, gives "".
std::string LotCode::statusText(int status) {
  switch (status) {
    case kInvalidated:
      return "gelöscht";
    case kActive:
      return "aktiv";
    case kUsed:
      return "verwendet";
    default:
      return "";
  }
}

Value LotCode::toRecord() const { return Value(List{c ? Value(*c) : Value(), Value(s)}); }

std::optional<LotCode> LotCode::fromRecord(const Value& record) {
  // Numbered fields: a list, or a map with the keys "0" and "1".
  const Value* code = nullptr;
  const Value* status = nullptr;
  // An empty list fails. A one-element list leaves the status absent; a map is read through its
  // "0" and "1" keys.
  if (const List* list = record.list()) {
    if (list->empty()) return std::nullopt;
    code = &(*list)[0];
    if (list->size() > 1) status = &(*list)[1];
  } else if (const Map* map = record.map()) {
    code = map->find("0");
    status = map->find("1");
  }
  // The code must exist and be text or null, and the status, if present, an integer or null: ["X",
  // null] gives c "X" with s 1, while ["X", "2"] gives none.
  if (!code || !(code->isString() || code->isNull())) return std::nullopt;
  if (status && !(status->isInt() || status->isNull())) return std::nullopt;

  LotCode lot;
  if (code->isString()) lot.c = code->asString();
  if (status && status->isInt()) lot.s = static_cast<int>(status->asInt());
  return lot;
}

}  // namespace vorlix
