/*
 * Shapes typed text to the pattern. The pattern is split once into UTF-8 characters (places);
 * apply removes typed characters that equal a separator place, then walks the places, putting the
 * remaining characters at "#" and "0" places and holding separators back until a character follows
 * them. The cursor is carried as a count of typed characters before it.
 */
#include "utils/input_mask.h"

#include <algorithm>

namespace vorlix {
namespace {

// The text split into UTF-8 characters (a broken sequence counts byte by byte).
std::vector<std::string> characters(std::string_view text) {
  std::vector<std::string> out;
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The length comes from the lead byte alone; continuation bytes are not checked.
    size_t length = lead < 0x80           ? 1
                    : (lead >> 5) == 0x6  ? 2
                    : (lead >> 4) == 0xE  ? 3
                    : (lead >> 3) == 0x1E ? 4
                                          : 1;
    if (i + length > text.size()) length = 1;
    out.emplace_back(text.substr(i, length));
    i += length;
  }
  return out;
}

bool isDigit(const std::string& character) {
  return character.size() == 1 && character[0] >= '0' && character[0] <= '9';
}

bool isPlaceholder(const std::string& place) { return place == "#" || place == "0"; }

}  // namespace

InputMask::InputMask(std::string pattern)
    : _pattern(std::move(pattern)), _places(characters(_pattern)) {}

bool InputMask::isSeparator(std::string_view character) const {
  return std::any_of(_places.begin(), _places.end(), [&](const std::string& place) {
    // A "0" place is a placeholder, so a typed "0" never counts as a separator even when the
    // pattern holds one.
    return !isPlaceholder(place) && place == character;
  });
}

std::string InputMask::apply(std::string_view typed) const {
  TextInput input;
  input.setText(std::string(typed));
  return apply(input).text;
}

TextInput InputMask::apply(const TextInput& typed) const {
  if (!active()) return typed;
  const std::vector<std::string> chars = characters(typed.text);
  const size_t cursor =
      static_cast<size_t>(std::clamp<int>(typed.selectionEnd, 0, static_cast<int>(chars.size())));

  // The characters the person typed, without separators, and how many of
  // them stand before the cursor.
  std::vector<std::string> entered;
  size_t enteredBeforeCursor = 0;
  for (size_t i = 0; i < chars.size(); ++i) {
    if (isSeparator(chars[i])) continue;
    entered.push_back(chars[i]);
    // Holds the count of kept characters whose position lies before the cursor.
    if (i < cursor) enteredBeforeCursor = entered.size();
  }

  TextInput out;
  int shown = 0;     // characters in out.text
  int cursorAt = 0;  // where the cursor goes
  size_t next = 0;   // next entered character
  std::string pendingSeparators;
  int pendingCount = 0;
  for (const std::string& place : _places) {
    // Stops once input runs out, so held-back separators at the end are dropped.
    if (next >= entered.size()) break;
    if (!isPlaceholder(place)) {
      pendingSeparators += place;
      ++pendingCount;
      continue;
    }
    if (place == "0" && !isDigit(entered[next])) break;
    out.text += pendingSeparators;
    shown += pendingCount;
    pendingSeparators.clear();
    pendingCount = 0;
    out.text += entered[next];
    ++shown;
    ++next;
    // The cursor follows the last placed character that stood before it, separators included:
    // pattern "00-00", typed "123" with the cursor at 3, gives "12-3" with the cursor at 4.
    if (next <= enteredBeforeCursor) cursorAt = shown;
  }
  out.selectionStart = out.selectionEnd = std::min(cursorAt, shown);
  return out;
}

}  // namespace vorlix
