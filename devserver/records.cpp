/*
 * Turns group, event and voting rows into the maps sent in answers, and checks the event and
 * voting data an administrator sends, throwing Refusal with status 400 at the first bad field.
 * Dates and periods are normalized to fixed-width text. Client data is checked as YAML but kept as
 * the text received. The rule blocks are read through the code-rule helpers and written back into
 * the row with toMap.
 */
#include "records.h"

#include <cstdio>
#include <set>

#include "code_rules.h"
#include "utils/yaml_converter.h"

namespace vorlix::devserver {

namespace {

// Limits on titles and names, on each client-data text in bytes (256 KiB), and on the number of
// options.
constexpr size_t kMaxTextLength = 200;
constexpr size_t kMaxClientData = 256 * 1024;
constexpr size_t kMaxOptions = 200;

// February is 29 in the table, so non-leap years are cut to 28 before the lookup: 2024 and 2000
// are leap years, 1900 is not. Years outside 1900 to 9999 are refused.
bool validDay(int year, int month, int day) {
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1900 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (month == 2 && !leap) return day <= 28;
  return day <= kDays[month - 1];
}

// "yyyy-MM-dd", also the date part of a date-time; none for anything else.
std::optional<std::string> parseDate(const std::string& text) {
  // At least three numbers must be read, and any text past ten characters must continue with a
  // space or T, so 2024-05-01T10:00 yields 2024-05-01. Anything shorter than ten characters, such
  // as 2024-5-1, fails.
  int y, m, d;
  char rest = 0;
  if (text.size() < 10 || std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &rest) < 3 ||
      (text.size() > 10 && rest != ' ' && rest != 'T') || !validDay(y, m, d)) {
    return std::nullopt;
  }
  char out[16];
  std::snprintf(out, sizeof out, "%04d-%02d-%02d", y, m, d);
  return std::string(out);
}

// "yyyy-MM-dd HH:mm" (also with "T" and seconds) to "yyyy-MM-ddTHH:mm:ss".
std::optional<std::string> parseDateTime(const std::string& text) {
  // Seconds default to zero when absent, so 2024-05-01 09:30 becomes 2024-05-01T09:30:00; the
  // fixed width lets periods be compared as text.
  int y, mo, d, h, mi, s = 0;
  char sep = 0;
  int n = std::sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d", &y, &mo, &d, &sep, &h, &mi, &s);
  if (n < 6 || (sep != ' ' && sep != 'T') || !validDay(y, mo, d) || h < 0 || h > 23 || mi < 0 ||
      mi > 59 || s < 0 || s > 59) {
    return std::nullopt;
  }
  char out[24];
  std::snprintf(out, sizeof out, "%04d-%02d-%02dT%02d:%02d:%02d", y, mo, d, h, mi, s);
  return std::string(out);
}

// A client-data value: a YAML text whose content is a map (or nothing). The
// map itself travels only in the voting-order update, never here.
std::string readClientData(const Value& value, const char* what) {
  // Null gives no client data; a non-text value or a text over the limit is refused.
  if (value.isNull()) return {};
  if (!value.isString() || value.asString().size() > kMaxClientData) {
    throw Refusal(400, std::string(what) + " ungültig");
  }
  const std::string& text = value.asString();
  // Blank text counts as none. Otherwise the YAML is parsed only to check that it is a map or
  // empty, and the text itself is returned unchanged.
  if (trim(text).empty()) return {};
  try {
    Value parsed = YamlConverter().toDynamicUnCatch(text);
    if (!parsed.isMap() && !parsed.isNull()) throw Refusal(400, std::string(what) + " ungültig");
  } catch (const YamlError&) {
    throw Refusal(400, std::string(what) + " ungültig");
  }
  return text;
}

// Missing, non-text, blank and overlong values all get the same message; the result is trimmed.
std::string requireText(const Map& map, std::string_view key, const char* missing,
                        size_t maxLength = kMaxTextLength) {
  const Value& value = map.get(key);
  if (!value.isString()) throw Refusal(400, missing);
  std::string text = trim(value.asString());
  if (text.empty() || text.size() > maxLength) throw Refusal(400, missing);
  return text;
}

std::optional<std::string> readPeriod(const Value& value, const char* key) {
  if (value.isNull()) return std::nullopt;
  if (!value.isString()) throw Refusal(400, std::string(key) + " ungültig");
  std::string text = trim(value.asString());
  // Empty text and the word null both mean no period.
  if (text.empty() || text == "null") return std::nullopt;
  auto parsed = parseDateTime(text);
  if (!parsed) throw Refusal(400, std::string(key) + " ungültig");
  return parsed;
}

}  // namespace

// Exact, case-sensitive match against kVotingTypes.
bool knownVotingType(std::string_view type) {
  for (const char* known : kVotingTypes) {
    if (type == known) return true;
  }
  return false;
}

// A verified sender wins; an unsigned request falls back to its From; a signed request without a
// known sender gets none.
std::optional<std::string> viewerOf(const Request& request) {
  if (request.sender) return request.sender->id;
  if (!request.isSigned) return request.from;
  return std::nullopt;
}

Map groupMap(ServerContext& ctx, const GroupRow& group,
             const std::optional<std::string>& adminInfoFor) {
  // parent_id is left out for groups without a parent, and administrable is left out unless an id
  // is given.
  Map map{{"id", group.id}, {"name", group.name}};
  if (group.parentId) map.set("parent_id", *group.parentId);
  if (adminInfoFor) map.set("administrable", ctx.db.isGroupAdmin(*adminInfoFor, group.id));
  return map;
}

Map eventMap(ServerContext& ctx, const EventRow& e, const EventMapOptions& options) {
  Map map{{"id", e.id}, {"name", e.name}};
  if (e.date) map.set("date", *e.date);
  map.set("lot_codes", e.lotCodes);
  map.set("paper_lots", e.paperLots);
  map.set("estimated_turnout", e.estimatedTurnout);
  // The stored rule blocks are decoded, the code rules with the defaults passed in, and then
  // re-encoded in answer form.
  map.set("naming_rules", toAnswerMap(namingRulesFromStored(e.namingRules)));
  map.set("credential_rules",
          toAnswerMap(codeRulesFromStored(e.credentialRules, defaultCredentialRules())));
  map.set("lot_code_rules",
          toAnswerMap(codeRulesFromStored(e.lotCodeRules, defaultLotCodeRules())));
  map.set("client_data", e.clientData);
  map.set("created_by", e.createdBy);
  map.set("modified_by", e.modifiedBy);
  map.set("created_on", e.createdOn);
  map.set("modified_on", e.modifiedOn);
  if (options.adminInfoFor) {
    map.set("administrable", ctx.db.isEventAdmin(*options.adminInfoFor, e));
    List admins;
    for (auto& id : ctx.db.eventAdmins(e.id)) admins.emplace_back(id);
    map.set("admins", std::move(admins));
  }
  // Each optional part runs further database queries and is added only when asked for.
  if (options.includeVotingCount) {
    VotingCounts c = ctx.db.votingCounts(e.id);
    map.set(
        "voting_count",
        Map{{"idle", c.idle}, {"open", c.open}, {"closed", c.closed}, {"finished", c.finished}});
  }
  if (options.includeOpenVotings) {
    List open;
    for (const auto& v : ctx.db.votingsOfEvent(e.id, "open")) open.emplace_back(votingMap(v));
    map.set("open_votings", std::move(open));
  }
  return map;
}

Map votingMap(const VotingRow& v) {
  Map map{
      {"id", v.id}, {"name", v.name}, {"title", v.title}, {"type", v.type}, {"status", v.status}};
  if (v.periodStart) map.set("period_start", *v.periodStart);
  if (v.periodEnd) map.set("period_end", *v.periodEnd);
  map.set("options", v.options);
  map.set("client_data", v.clientData);
  map.set("created_by", v.createdBy);
  map.set("modified_by", v.modifiedBy);
  map.set("created_on", v.createdOn);
  map.set("modified_on", v.modifiedOn);
  // The result appears only once the voting is finished and a result is stored.
  if (v.status == "finished" && v.result) map.set("voting_result", *v.result);
  return map;
}

void readEventData(const Map& data, EventRow& event) {
  event.name = requireText(data, "name", "Name der Veranstaltung fehlt");

  // Null or blank clears the date. event.date is assigned inside the condition, so a non-text or
  // unparsable date is refused.
  const Value& date = data.get("date");
  if (date.isNull() || (date.isString() && trim(date.asString()).empty())) {
    event.date.reset();
  } else if (!date.isString() || !(event.date = parseDate(trim(date.asString())))) {
    throw Refusal(400, "date ungültig");
  }

  // An absent turnout means 0; anything else must be an integer from 0 to 10,000,000.
  const Value& turnout = data.get("estimated_turnout");
  if (turnout.isNull()) {
    event.estimatedTurnout = 0;
  } else if (!turnout.isInt() || turnout.asInt() < 0 || turnout.asInt() > 10'000'000) {
    throw Refusal(400, "estimated_turnout ungültig");
  } else {
    event.estimatedTurnout = turnout.asInt();
  }

  NamingRules naming;
  if (auto error = readNamingRules(data.get("naming_rules"), naming)) {
    throw Refusal(400, "naming_rules ungültig: " + *error);
  }
  event.namingRules = toMap(naming);

  // A rules block present means the event uses that way of taking part.
  event.paperLots = !data.get("credential_rules").isNull();
  CodeRules credential = defaultCredentialRules();
  if (event.paperLots) {
    if (auto error =
            readCodeRules(data.get("credential_rules"), defaultCredentialRules(), credential)) {
      throw Refusal(400, "credential_rules ungültig: " + *error);
    }
  }
  event.credentialRules = toMap(credential);

  event.lotCodes = !data.get("lot_code_rules").isNull();
  CodeRules lot = defaultLotCodeRules();
  if (event.lotCodes) {
    if (auto error = readCodeRules(data.get("lot_code_rules"), defaultLotCodeRules(), lot)) {
      throw Refusal(400, "lot_code_rules ungültig: " + *error);
    }
  }
  event.lotCodeRules = toMap(lot);

  event.clientData = readClientData(data.get("client_data"), "client_data");
}

void readVotingData(const Value& dataValue, VotingRow& voting) {
  const Map* data = dataValue.map();
  // Voting-Data must be a map.
  if (!data) throw Refusal(400, "Voting-Data fehlt");
  voting.title = requireText(*data, "title", "Überschrift der Abstimmung fehlt");
  const Value& name = data->get("name");
  if (!name.isNull() && !name.isString()) throw Refusal(400, "name ungültig");
  // name is optional and may be absent or null, unlike title.
  voting.name = name.isString() ? trim(name.asString()) : std::string();
  if (voting.name.size() > kMaxTextLength) throw Refusal(400, "name ungültig");

  const Value& type = data->get("type");
  if (!type.isString() || !knownVotingType(type.asString())) {
    throw Refusal(400, "Unbekannte Art der Abstimmung");
  }
  voting.type = type.asString();

  voting.periodStart = readPeriod(data->get("period_start"), "period_start");
  voting.periodEnd = readPeriod(data->get("period_end"), "period_end");
  // Text comparison is chronological here because both periods are in the normalized form; an end
  // equal to the start is refused too.
  if (voting.periodStart && voting.periodEnd && *voting.periodEnd <= *voting.periodStart) {
    throw Refusal(400, "period_end liegt nicht nach period_start");
  }

  const List* options = data->get("options").list();
  // Between 1 and 200 options are allowed.
  if (!options || options->empty() || options->size() > kMaxOptions) {
    throw Refusal(400, "Optionen fehlen");
  }
  List read;
  std::set<std::string> ids;
  for (const Value& item : *options) {
    const Map* option = item.map();
    if (!option) throw Refusal(400, "Option ungültig");
    // The id must be a text, and trimmed ids must be non-blank and unique, so "a" and " a" count
    // as duplicates.
    if (!option->get("id").isString()) throw Refusal(400, "id einer Option muss ein Text sein");
    auto id = idText(option->get("id"));
    if (!id || !ids.insert(*id).second) throw Refusal(400, "Option ohne eindeutige id");
    // Option names may be twice as long as other texts, up to 400 characters.
    std::string optionName = requireText(*option, "name", "Option ohne Namen", 2 * kMaxTextLength);
    // Each option is rebuilt from id, name and client_data alone, so any other keys it was sent
    // with are dropped.
    read.emplace_back(Map{
        {"id", *id},
        {"name", optionName},
        {"client_data", readClientData(option->get("client_data"), "client_data einer Option")}});
  }
  voting.options = std::move(read);
  voting.clientData = readClientData(data->get("client_data"), "client_data");
}

}  // namespace vorlix::devserver
