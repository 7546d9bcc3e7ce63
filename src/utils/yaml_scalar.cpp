/*
 * Resolves unquoted YAML scalars to null, booleans, integers or decimal numbers, and checks UTF-8
 * encoding and allowed characters. resolveNonText tries the spellings in a fixed order: null and
 * booleans, then 0o and 0x integers, signed decimal integers, the float pattern, and lastly .inf
 * and .nan. It returns nothing for a text, and both resolvePlain and isPlainText rest on it.
 */
#include "utils/yaml_scalar.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace vorlix::yaml {
namespace {

bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }
bool isOctalDigit(char c) { return c >= '0' && c <= '7'; }
bool isHexDigit(char c) {
  return isDecimalDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

template <typename Pred>
bool allOf(std::string_view text, Pred pred) {
  // An empty run is never all digits, so a lone "+" or "-" is not an integer.
  if (text.empty()) return false;
  for (char c : text) {
    if (!pred(c)) return false;
  }
  return true;
}

bool oneOf(std::string_view text, std::initializer_list<std::string_view> words) {
  for (auto word : words) {
    if (text == word) return true;
  }
  return false;
}

// Octal or hexadecimal digits of an integer too large for 64 bits, as a
// double.
double digitsAsDouble(std::string_view digits, int base) {
  double value = 0;
  for (char c : digits) {
    // (c | 0x20) lowers an ASCII letter, so 'F' and 'f' both give 15. 0xFFFFFFFFFFFFFFFF thus
    // becomes about 1.8446744073709552e19.
    int digit = isDecimalDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
    value = value * base + digit;
  }
  return value;
}

Value integer(std::string_view digits, int base, bool negative) {
  int64_t value = 0;
  std::string signedDigits;
  std::string_view input = digits;
  // The sign goes back onto the digits so that from_chars can read -9223372036854775808, whose
  // magnitude alone does not fit int64_t.
  if (negative) {
    signedDigits.push_back('-');
    signedDigits.append(digits);
    input = signedDigits;
  }
  auto [end, ec] = std::from_chars(input.data(), input.data() + input.size(), value, base);
  // The digits are already checked, so a failure here means a value beyond 64 bits. It becomes a
  // double of the unsigned digits with the sign applied: "18446744073709551616" gives
  // 1.8446744073709552e19.
  if (ec == std::errc() && end == input.data() + input.size()) return Value(value);
  double magnitude = 0;
  if (base == 10) {
    std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
  } else {
    magnitude = digitsAsDouble(digits, base);
  }
  return Value(negative ? -magnitude : magnitude);
}

// [-+]?(\.[0-9]+|[0-9]+(\.[0-9]*)?)([eE][-+]?[0-9]+)?
bool isCoreFloat(std::string_view text) {
  size_t i = 0;
  const size_t n = text.size();
  if (i < n && (text[i] == '-' || text[i] == '+')) ++i;
  size_t intDigits = 0;
  while (i < n && isDecimalDigit(text[i])) ++i, ++intDigits;
  size_t fracDigits = 0;
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && isDecimalDigit(text[i])) ++i, ++fracDigits;
    if (intDigits == 0 && fracDigits == 0) return false;
  } else if (intDigits == 0) {
    return false;
  }
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < n && (text[i] == '-' || text[i] == '+')) ++i;
    size_t expDigits = 0;
    while (i < n && isDecimalDigit(text[i])) ++i, ++expDigits;
    // An exponent needs digits, so "1e" and "1e+" stay texts.
    if (expDigits == 0) return false;
  }
  return i == n;
}

// A text that isCoreFloat accepted whose value lies beyond the double range:
// infinity when it is too large, zero when it is too small.
double outOfRange(std::string_view text) {
  bool negative = text[0] == '-';
  size_t ePos = text.find_first_of("eE");
  std::string_view mantissa = text.substr(0, ePos);
  long exponent = 0;
  if (ePos != std::string_view::npos) {
    std::string_view e = text.substr(ePos + 1);
    bool expNegative = !e.empty() && e[0] == '-';
    if (!e.empty() && (e[0] == '-' || e[0] == '+')) e.remove_prefix(1);
    // The cap keeps the running value from overflowing long while staying far beyond any double
    // exponent.
    for (char c : e) exponent = std::min(exponent * 10 + (c - '0'), 100000L);
    if (expNegative) exponent = -exponent;
  }
  // Decimal magnitude of the first non-zero digit.
  long position = 0;
  size_t point = mantissa.find('.');
  size_t intEnd = point == std::string_view::npos ? mantissa.size() : point;
  long magnitude = std::numeric_limits<long>::min();
  for (size_t i = 0; i < mantissa.size(); ++i) {
    char c = mantissa[i];
    if (!isDecimalDigit(c)) continue;
    // position is the digit's decimal place: the '1' of "123" has 3 and the '5' of "0.05" has -1,
    // so a first non-zero digit at place m means at least 10^(m-1).
    position = i < intEnd ? static_cast<long>(intEnd - i) : -static_cast<long>(i - intEnd) + 1;
    if (c != '0') {
      magnitude = position;
      break;
    }
  }
  double result = 0.0;
  // A sum above 0 means the value is at least 1, so out of range means huge. "1e400" gives 401 and
  // infinity, while "1e-400" gives -399 and zero; a leading '-' gives -inf or -0.0.
  if (magnitude != std::numeric_limits<long>::min() && magnitude + exponent > 0) {
    result = std::numeric_limits<double>::infinity();
  }
  return negative ? -result : result;
}

Value decimal(std::string_view text) {
  // std::from_chars rejects a leading '+', so it is dropped; outOfRange still gets the full text
  // and skips the '+' as a non-digit.
  std::string_view input = text[0] == '+' ? text.substr(1) : text;
  double value = 0;
  auto [end, ec] = std::from_chars(input.data(), input.data() + input.size(), value);
  if (ec == std::errc::result_out_of_range) return Value(outOfRange(text));
  return Value(value);
}

// The value of a plain scalar that is not a text; none for a text.
std::optional<Value> resolveNonText(std::string_view text) {
  // The empty text is caught first, so later tests may read text[0].
  if (oneOf(text, {"", "~", "null", "Null", "NULL"})) return Value();
  if (oneOf(text, {"true", "True", "TRUE"})) return Value(true);
  if (oneOf(text, {"false", "False", "FALSE"})) return Value(false);
  if (text.size() > 2 && text[0] == '0' && text[1] == 'o' && allOf(text.substr(2), isOctalDigit)) {
    return integer(text.substr(2), 8, false);
  }
  if (text.size() > 2 && text[0] == '0' && text[1] == 'x' && allOf(text.substr(2), isHexDigit)) {
    return integer(text.substr(2), 16, false);
  }
  bool sign = !text.empty() && (text[0] == '-' || text[0] == '+');
  std::string_view unsignedPart = sign ? text.substr(1) : text;
  // Integers are tried before the float pattern, which would also match "12". So "12" is an
  // integer and "12.0" a decimal number.
  if (allOf(unsignedPart, isDecimalDigit)) return integer(unsignedPart, 10, text[0] == '-');
  if (isCoreFloat(text)) return decimal(text);
  // Infinity may carry a sign, but NaN may not: "-.nan" stays a text.
  if (oneOf(unsignedPart, {".inf", ".Inf", ".INF"})) {
    double inf = std::numeric_limits<double>::infinity();
    return Value(text[0] == '-' ? -inf : inf);
  }
  if (oneOf(text, {".nan", ".NaN", ".NAN"})) return Value(std::numeric_limits<double>::quiet_NaN());
  return std::nullopt;
}

}  // namespace

Value resolvePlain(std::string_view text) {
  std::optional<Value> value = resolveNonText(text);
  return value ? std::move(*value) : Value(std::string(text));
}

bool isPlainText(std::string_view text) { return !resolveNonText(text); }

int32_t decodeUtf8(std::string_view text, size_t& pos) {
  auto lead = static_cast<unsigned char>(text[pos]);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  size_t length;
  uint32_t code;
  uint32_t minimum;
  // The lead byte fixes the length and its payload bits. A continuation byte, or 0xF8 and above,
  // is not a lead.
  if ((lead & 0xE0) == 0xC0) {
    length = 2, code = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, code = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, code = lead & 0x07, minimum = 0x10000;
  } else {
    return -1;
  }
  if (pos + length > text.size()) return -1;
  for (size_t k = 1; k < length; ++k) {
    auto next = static_cast<unsigned char>(text[pos + k]);
    if ((next & 0xC0) != 0x80) return -1;
    // Each continuation adds six bits: C3 A9 gives 0x03, then (0x03 << 6) | 0x29 = 0xE9.
    code = (code << 6) | (next & 0x3F);
  }
  // minimum rejects overlong forms such as C0 80, which is code 0 in two bytes.
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return -1;
  pos += length;
  return static_cast<int32_t>(code);
}

bool isValidUtf8(std::string_view text) {
  size_t pos = 0;
  while (pos < text.size()) {
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      ++pos;
      continue;
    }
    if (decodeUtf8(text, pos) < 0) return false;
  }
  return true;
}

bool isPrintable(int32_t c) {
  // Allowed are tab, line feed, carriage return, printable ASCII, 0x85 and the non-surrogate
  // ranges up to 0x10FFFF except FFFE and FFFF. Other controls, DEL and 0x80 to 0x9F other than
  // 0x85 fail.
  return c == 0x09 || c == 0x0A || c == 0x0D || (c >= 0x20 && c <= 0x7E) || c == 0x85 ||
         (c >= 0xA0 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

}  // namespace vorlix::yaml
