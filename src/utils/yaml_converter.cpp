#include "utils/yaml_converter.h"

#include <array>
#include <charconv>
#include <cstdio>

#include "utils/log.h"
#include "utils/yaml_reader.h"
#include "utils/yaml_scalar.h"

namespace vorlix {
namespace {

constexpr std::string_view kTag = "YamlConverter";

bool isWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && isWhiteSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isWhiteSpace(text.back())) text.remove_suffix(1);
  return text;
}

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// Characters that are written as escapes inside double quotes and never
// plain or in a block: what a YAML stream may not hold, and the characters
// some readers take for line breaks or byte-order marks.
inline bool needsEscape(int32_t c) {
  if (c < 0x80) return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F;
  return !yaml::isPrintable(c) || c == 0x85 || c == 0x2028 || c == 0x2029 || c == 0xFEFF;
}

// Every character satisfies ok(code point); bytes that are not UTF-8 are
// passed over, as they cannot be written any better.
template <typename Ok>
bool allCharacters(std::string_view text, Ok ok) {
  size_t pos = 0;
  while (pos < text.size()) {
    auto byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) {
      if (!ok(byte)) return false;
      ++pos;
      continue;
    }
    size_t start = pos;
    int32_t c = yaml::decodeUtf8(text, pos);
    if (c < 0) {
      pos = start + 1;
      continue;
    }
    if (!ok(c)) return false;
  }
  return true;
}

// Optional sign, then "0x" hexadecimal digits, decimal digits with an
// optional fraction and exponent, "NaN" or "Infinity".
bool readsAsNumber(std::string_view text) {
  size_t i = 0;
  const size_t n = text.size();
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  std::string_view rest = text.substr(i);
  if (rest == "NaN" || rest == "Infinity") return true;
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  if (rest.size() > 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
    for (char c : rest.substr(2)) {
      if (!isDigit(c) && !((c | 0x20) >= 'a' && (c | 0x20) <= 'f')) return false;
    }
    return true;
  }
  size_t digits = 0;
  while (i < n && isDigit(text[i])) ++i, ++digits;
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && isDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    size_t expDigits = 0;
    while (i < n && isDigit(text[i])) ++i, ++expDigits;
    if (expDigits == 0) return false;
  }
  return i == n;
}

// Whether a non-empty text cannot stand plain in a line: it holds one of the
// protocol's indicator characters, ": ", " #", a line break or a character
// that must be escaped, starts like a comment, a quote or a list entry, ends
// with ":", or starts or ends with white space.
bool breaksPlainForm(std::string_view text) {
  static const auto kIndicators = [] {
    std::array<bool, 256> table{};
    for (char c : std::string_view("[]{}>!*&|%`@,?")) table[static_cast<unsigned char>(c)] = true;
    return table;
  }();
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (kIndicators[c]) return true;
    if (c < 0x20 || c == 0x7F) {
      if (c != '\t') return true;
    } else if (c >= 0x80) {
      size_t pos = i;
      int32_t code = yaml::decodeUtf8(text, pos);
      if (code >= 0 && needsEscape(code)) return true;
      if (code >= 0) i = pos - 1;
      continue;
    }
    if (i + 1 < n) {
      char next = text[i + 1];
      if (c == ':' && (next == ' ' || next == '\t')) return true;
      if ((c == ' ' || c == '\t') && next == '#') return true;
    }
  }
  const char first = text.front();
  const char last = text.back();
  if (first == ' ' || first == '\t' || last == ' ' || last == '\t') return true;
  if (first == '#' || first == '\'' || first == '"') return true;
  if ((first == '-' || first == ':') && (n == 1 || text[1] == ' ' || text[1] == '\t')) return true;
  return last == ':';
}

// Whether a non-empty single-line text is written in double quotes. The
// protocol quotes numbers, true and false, and texts holding one of its
// indicator characters, ": " or " #". Beyond that, every text that would not
// read back as the same text when written plain is quoted too (the text null
// excepted, see Writer::text).
bool needsQuotes(std::string_view text) {
  return breaksPlainForm(text) || readsAsNumber(text) || text == "true" || text == "false" ||
         !yaml::isPlainText(text);
}

// Keys are read as written, numbers and true included, so a key is quoted
// only when its plain form would not read back as that key: an empty key, a
// null word (a null key fails to read) or one that breaks the plain form.
// The keys of the protocol never need it; keys taken over from a stored text
// (an entry kept as it was read) may.
bool keyNeedsQuotes(std::string_view key) {
  if (key.empty()) return true;
  return key == "~" || key == "null" || key == "Null" || key == "NULL" || breaksPlainForm(key);
}

// Whether a text with a line break inside reads back unchanged from a
// literal block whose indentation is detected from its first line.
bool readsBackAsBlock(std::string_view text) {
  if (!allCharacters(text, [](int32_t c) {
        return c == '\t' || c == '\n' || (c >= 0x20 && !needsEscape(c));
      })) {
    return false;
  }
  // "|" keeps exactly one final line break.
  if (text.size() >= 2 && text.substr(text.size() - 2) == "\n\n") return false;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    std::string_view line = text.substr(pos, end == std::string_view::npos ? end : end - pos);
    if (line.find_first_not_of(' ') != std::string_view::npos) {
      // The first line with content fixes the block's indentation.
      return line.front() != ' ' && line.front() != '\t';
    }
    // Blank lines before it must be empty: spaces there would deepen it.
    if (!line.empty()) return false;
    pos = end + 1;
  }
  return true;
}

void appendHex(std::string& out, const char* prefix, int32_t c, int width) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%s%0*X", prefix, width, static_cast<unsigned>(c));
  out += buffer;
}

void appendQuoted(std::string& out, std::string_view text) {
  out += '"';
  size_t pos = 0;
  while (pos < text.size()) {
    // A run of characters that stay as they are.
    size_t run = pos;
    while (run < text.size()) {
      auto byte = static_cast<unsigned char>(text[run]);
      if (byte < 0x20 || byte >= 0x7F || byte == '"' || byte == '\\') break;
      ++run;
    }
    out.append(text.substr(pos, run - pos));
    pos = run;
    if (pos == text.size()) break;
    size_t start = pos;
    int32_t c = yaml::decodeUtf8(text, pos);
    if (c < 0) {
      out += text[start];  // not UTF-8: passed on unchanged
      pos = start + 1;
      continue;
    }
    switch (c) {
      case '"':
        out += "\\\"";
        continue;
      case '\\':
        out += "\\\\";
        continue;
      case 0x00:
        out += "\\0";
        continue;
      case 0x07:
        out += "\\a";
        continue;
      case 0x08:
        out += "\\b";
        continue;
      case '\t':
        out += "\\t";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case 0x0B:
        out += "\\v";
        continue;
      case 0x0C:
        out += "\\f";
        continue;
      case '\r':
        out += "\\r";
        continue;
      case 0x1B:
        out += "\\e";
        continue;
      default:
        break;
    }
    if (needsEscape(c)) {
      if (c <= 0xFF) {
        appendHex(out, "\\x", c, 2);
      } else {
        appendHex(out, "\\u", c, 4);
      }
    } else {
      out.append(text.substr(start, pos - start));
    }
  }
  out += '"';
}

// Writes a message map line by line. Lines outside block texts lose their
// trailing spaces and are dropped when that leaves them empty, as each line
// is finished.
class Writer {
 public:
  std::string finish() {
    newLine();
    if (_out.empty()) _out.push_back('\n');
    return std::move(_out);
  }

  void map(const Map& map, int level) {
    bool first = true;
    for (const auto& entry : map) {
      if (!first) {
        newLine();
        indent(level);
      }
      first = false;
      if (keyNeedsQuotes(entry.key)) {
        appendQuoted(_out, entry.key);
      } else {
        _out += entry.key;
      }
      _out += ':';
      if (entry.value.isMap()) {
        newLine();
        indent(level + 1);
      } else {
        _out += ' ';
      }
      value(entry.value, level + 1);
    }
  }

 private:
  std::string _out;
  bool _inBlockLine = false;

  void indent(int level) { _out.append(static_cast<size_t>(level) * 2, ' '); }

  void newLine() {
    if (_inBlockLine) {
      _out += '\n';
      _inBlockLine = false;
      return;
    }
    while (!_out.empty() && _out.back() == ' ') _out.pop_back();
    if (_out.empty() || _out.back() == '\n') return;
    _out += '\n';
  }

  void value(const Value& value, int level) {
    switch (value.type()) {
      case Value::Type::Null:
        return;
      case Value::Type::String:
        text(value.asString(), level);
        return;
      case Value::Type::Int: {
        char digits[24];
        auto end = std::to_chars(digits, digits + sizeof digits, value.asInt()).ptr;
        _out.append(digits, end);
        return;
      }
      case Value::Type::Double:
        _out += formatDecimal(value.asDouble());
        return;
      case Value::Type::Bool:
        _out += value.asBool() ? "true" : "false";
        return;
      case Value::Type::List:
        list(value.asList(), level);
        return;
      case Value::Type::Map:
        map(value.asMap(), level);
        return;
    }
  }

  void list(const List& list, int level) {
    if (list.empty()) return;
    newLine();
    for (const auto& item : list) {
      indent(level);
      _out += "- ";
      value(item, level + 1);
      newLine();
    }
  }

  void text(const std::string& text, int level) {
    if (text.empty()) return;
    if (contains(trim(text), "\n")) {
      if (readsBackAsBlock(text)) {
        block(text, level);
      } else {
        appendQuoted(_out, text);
      }
      return;
    }
    if (text == "null") {
      // An absent date-time travels as this text and is read as null.
      _out += text;
    } else if (needsQuotes(text)) {
      appendQuoted(_out, text);
    } else {
      _out += text;
    }
  }

  void block(std::string_view text, int level) {
    bool endsWithBreak = text.back() == '\n';
    _out += endsWithBreak ? "|" : "|-";
    newLine();
    if (endsWithBreak) text.remove_suffix(1);
    size_t pos = 0;
    while (true) {
      size_t end = text.find('\n', pos);
      std::string_view line = text.substr(pos, end == std::string_view::npos ? end : end - pos);
      if (!line.empty()) {
        indent(level);
        _out += line;
      }
      if (end == std::string_view::npos) break;
      _out += '\n';
      pos = end + 1;
    }
    _inBlockLine = true;
  }
};

bool isBlank(std::string_view text) { return trim(text).empty(); }

// Where the first key or text that is not valid UTF-8 sits ("Options[2].name"),
// or nothing when all are valid.
std::optional<std::string> invalidTextIn(const Value& value, const std::string& path);

std::optional<std::string> invalidTextIn(const Map& map, const std::string& path) {
  for (const auto& entry : map) {
    const std::string prefix = path.empty() ? path : path + ".";
    if (!yaml::isValidUtf8(entry.key)) return prefix + "<key>";
    if (auto found = invalidTextIn(entry.value, prefix + entry.key)) return found;
  }
  return std::nullopt;
}

std::optional<std::string> invalidTextIn(const Value& value, const std::string& path) {
  if (value.isString()) {
    if (yaml::isValidUtf8(value.asString())) return std::nullopt;
    return path;
  }
  if (const Map* map = value.map()) return invalidTextIn(*map, path);
  if (value.isList()) {
    const List& list = value.asList();
    for (size_t i = 0; i < list.size(); ++i) {
      if (auto found = invalidTextIn(list[i], path + "[" + std::to_string(i) + "]")) return found;
    }
  }
  return std::nullopt;
}

}  // namespace

std::string YamlConverter::toYaml(const Map& map) const {
  Writer writer;
  writer.map(map, 0);
  return writer.finish();
}

std::optional<std::string> YamlConverter::toRequestYaml(const Map& map) const {
  if (auto place = invalidTextIn(map, "")) {
    Log::e(kTag, "toRequestYaml: the text at " + *place +
                     " is not valid UTF-8; the request is not written");
    return std::nullopt;
  }
  return toYaml(map);
}

Value YamlConverter::toDynamicUnCatch(std::string_view text) const {
  return yaml::read(text, {kMaxInputBytes, kMaxDepth, kMaxNodes});
}

Value YamlConverter::asWritten(const Value& value) const {
  Map holder;
  holder.set("v", value);
  try {
    Value read = toDynamicUnCatch(toYaml(holder));
    if (Map* map = read.map()) return std::move((*map)["v"]);
  } catch (const YamlError& e) {
    Log::e(kTag, std::string("asWritten: the written value does not read back: ") + e.what());
  }
  return value;
}

Map YamlConverter::toMap(std::string_view text) const {
  if (isBlank(text)) return {};
  std::string error;
  try {
    Value value = toDynamicUnCatch(text);
    if (Map* map = value.map()) return std::move(*map);
    error = "the text is not a map";
  } catch (const YamlError& e) {
    error = e.what();
  }
  // The text is named by its size, never repeated: callers hand over
  // decrypted texts (wallets, code lists) as well as server answers.
  const std::string shown = "<" + std::to_string(text.size()) + " bytes>";
  Log::e(kTag, "toMap(" + shown + ") => ERROR: " + error);
  return {};
}

}  // namespace vorlix
