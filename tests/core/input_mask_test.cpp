// The input mask of the code and id fields: what a person types, what the
// field then shows, where the cursor stays, and whether the shown text
// passes its check digits.

#include "utils/input_mask.h"

#include <gtest/gtest.h>

#include <string>

#include "utils/crc_pass.h"

namespace vorlix {
namespace {

// Typed one character after another at the end, as a person types.
std::string typeInto(const InputMask& mask, const std::string& typed) {
  TextInput field;
  for (char c : typed) {
    TextInput next = field;
    next.text += c;
    next.selectionStart = next.selectionEnd = static_cast<int>(next.text.size());
    field = mask.apply(next);
  }
  return field.text;
}

TEST(InputMask, ShapesTypedTextAndChecksTheShownText) {
  // A code with its check digit, and the same code with a wrong one.
  const std::string body = "ABCD-EFG";
  const std::string good = body + crcDigits(body, 1);
  const std::string bad = body + (crcDigits(body, 1) == "0" ? "1" : "0");
  const struct {
    const char* pattern;
    std::string typed;
    std::string shown;
    bool passes;  // crcPass(1, pattern length, shown)
    // Typed key by key a refused character is only that key lost; empty:
    // the same as pasted at once.
    std::string typedShown = "";
  } cases[] = {
      {"####-###0", "ABCDEFG" + crcDigits(body, 1), good, true},
      {"####-###0", good, good, true},  // typed separators are ignored
      {"####-###0", "ABCDEFG" + bad.substr(8), bad, false},
      {"####-###0", "ABCD", "ABCD", false},  // no separator before the next character
      {"####-###0", "ABCDE", "ABCD-E", false},
      {"####-###0", good + "XYZ", good, true},                     // beyond the mask: dropped
      {"####-###0", "ABCDEFGX1", "ABCD-EFG", false, "ABCD-EFG1"},  // a letter at a digit place
      {"p-0000-0", "p12345", "p-1234-5", false},  // a leading separator and fixed text
      {"00.00", "12a34", "12", false, "12.34"},
      {"##-##", "äöüß", "äö-üß", false},    // characters, not bytes
      {"", "anything", "anything", false},  // an empty mask shapes nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " <- " + c.typed);
    const InputMask mask(c.pattern);
    EXPECT_EQ(typeInto(mask, c.typed), c.typedShown.empty() ? c.shown : c.typedShown);
    EXPECT_EQ(mask.apply(c.typed), c.shown) << "pasted at once";
    const int length = static_cast<int>(std::string(c.pattern).size());
    EXPECT_EQ(crcPass(1, length, c.shown), c.passes);
  }
}

TEST(InputMask, CursorStaysBehindTheSameCharacter) {
  const InputMask mask("###-###");
  const struct {
    std::string text;
    int cursor;
    std::string shown;
    int cursorAfter;
  } cases[] = {
      {"ABXC-DE", 3, "ABX-CDE", 3},  // typed in the middle: the rest moves on
      {"AB-CDE", 2, "ABC-DE", 2},    // a deleted character: the cursor stays
      {"ABC-DE", 4, "ABC-DE", 3},    // behind the separator: before it, same place
      {"ABC-DE", 0, "ABC-DE", 0},   {"ABC-", 4, "ABC", 3},  // a trailing separator goes
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " @" + std::to_string(c.cursor));
    TextInput typed;
    typed.text = c.text;
    typed.selectionStart = typed.selectionEnd = c.cursor;
    const TextInput shown = mask.apply(typed);
    EXPECT_EQ(shown.text, c.shown);
    EXPECT_EQ(shown.selectionEnd, c.cursorAfter);
    EXPECT_EQ(shown.selectionStart, shown.selectionEnd);
  }
}

}  // namespace
}  // namespace vorlix
