/*
 * Reads and writes an event's naming, credential and lot-code rule blocks. Each fromMap or
 * tryFromMap runs readRules with a per-type list of fields. RulesReader checks the block once in
 * start, then reads each field through SUtils, either leniently or strictly, and records in _ok
 * whether any strict read failed. The toMap methods write the fields back; pattern is read but
 * never written.
 */
#include "objects/lot_code_rules.h"

#include "utils/log.h"
#include "utils/s_utils.h"

namespace vorlix {
namespace {

// Reads fields one by one, either leniently (a wrong kind gives the field's
// default, logged by SUtils) or strictly (a wrong kind fails the record).
class RulesReader {
 public:
  // Holds a reference to the block, so the block must outlive the reader; readRules keeps both
  // within one call.
  RulesReader(const Value& block, bool strict) : _block(block), _strict(strict) {}

  // false when the block is neither null nor a map, or a field had a wrong kind.
  [[nodiscard]] bool ok() const { return _ok; }

  template <class T>
  void read(std::string_view key, T& field) {
    // On a failed strict read the field keeps its default and _ok turns false, but the remaining
    // fields are still read.
    if (_strict) {
      auto value = SUtils::mapValueChecked(_block, key, field);
      if (value) {
        field = *value;
      } else {
        _ok = false;
      }
    } else {
      // The current value, which is still the default, is passed as the fallback for an absent key
      // or one of the wrong kind.
      field = SUtils::mapValue(_block, key, field);
    }
  }

  // Any kind of value, in its text form.
  void readAnyAsText(std::string_view key, std::string& field) {
    // An absent or null value leaves the field unchanged; any other kind is taken as its trimmed
    // text form.
    const Value value = SUtils::mapValue(_block, key, nullptr);
    if (!value.isNull()) field = SUtils::trim(value.toText());
  }

  // Checks the block itself; true when fields should be read.
  bool start(std::string_view what) {
    // A null block counts as absent: all defaults, and ok stays true in both modes.
    if (_block.isNull()) return false;
    if (_block.isMap()) return true;
    // A non-map block fails strict reading, while lenient reading only logs it and keeps all
    // defaults.
    if (_strict) {
      _ok = false;
    } else {
      Log::w("SUtils", "mapValue; not a map (" + std::string(what) + "): " + _block.toText());
    }
    return false;
  }

 private:
  const Value& _block;
  bool _strict;
  bool _ok = true;
};

template <class Rules>
std::optional<Rules> readRules(const Value& block, bool strict, std::string_view what,
                               void (*fields)(RulesReader&, Rules&)) {
  Rules rules;
  RulesReader reader(block, strict);
  // Fields are read only when start accepts the block, so a rejected block returns pure defaults
  // or none.
  if (reader.start(what)) fields(reader, rules);
  if (!reader.ok()) return std::nullopt;
  return rules;
}

void namingFields(RulesReader& in, NamingValues& r) {
  in.read("prefix", r.prefix);
  in.read("counter_width", r.counterWidth);
  in.read("crc_length", r.crcLength);
  in.read("group_length", r.groupLength);
  in.read("group_separator", r.groupSeparator);
  in.read("pattern", r.pattern);
}

template <class Rules>
void codeFields(RulesReader& in, Rules& r) {
  // Only char_list accepts any kind of value; the other fields must match their own type.
  in.readAnyAsText("char_list", r.charList);
  in.read("final_length", r.finalLength);
  in.read("crc_length", r.crcLength);
  in.read("group_length", r.groupLength);
  in.read("group_separator", r.groupSeparator);
  in.read("pattern", r.pattern);
}

template <class Rules>
Map codeMap(const Rules& r) {
  // The five keys match the header's list; pattern is not written.
  return Map{{"char_list", r.charList},
             {"final_length", r.finalLength},
             {"crc_length", r.crcLength},
             {"group_length", r.groupLength},
             {"group_separator", r.groupSeparator}};
}

}  // namespace

NamingValues NamingValues::fromMap(const Value& block) {
  // Lenient reading never clears _ok, so readRules always returns a value here and the dereference
  // holds.
  return *readRules<NamingValues>(block, false, "naming_rules", namingFields);
}

std::optional<NamingValues> NamingValues::tryFromMap(const Value& block) {
  return readRules<NamingValues>(block, true, "naming_rules", namingFields);
}

// pattern stays out of the written map.
Map NamingValues::toMap() const {
  return Map{{"prefix", prefix},
             {"counter_width", counterWidth},
             {"group_length", groupLength},
             {"group_separator", groupSeparator},
             {"crc_length", crcLength}};
}

CredentialValues CredentialValues::fromMap(const Value& block) {
  return *readRules<CredentialValues>(block, false, "credential_rules",
                                      codeFields<CredentialValues>);
}

std::optional<CredentialValues> CredentialValues::tryFromMap(const Value& block) {
  return readRules<CredentialValues>(block, true, "credential_rules", codeFields<CredentialValues>);
}

Map CredentialValues::toMap() const { return codeMap(*this); }

LotCodeValues LotCodeValues::fromMap(const Value& block) {
  return *readRules<LotCodeValues>(block, false, "lot_code_rules", codeFields<LotCodeValues>);
}

std::optional<LotCodeValues> LotCodeValues::tryFromMap(const Value& block) {
  return readRules<LotCodeValues>(block, true, "lot_code_rules", codeFields<LotCodeValues>);
}

Map LotCodeValues::toMap() const { return codeMap(*this); }

}  // namespace vorlix
