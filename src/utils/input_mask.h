#pragma once
// An input mask for entry fields that take ids and codes of a fixed form.
//
// The pattern is read place by place: "#" takes any one character, "0" one
// digit, and every other character is a separator that the mask inserts by
// itself. Separators typed by the person are ignored (the mask puts them
// where they belong), characters beyond the end of the pattern are dropped,
// and a character other than a digit at a "0" place ends the input there.
// A separator is inserted only once a character follows it, so that
// deleting from the end never gets stuck on one.

#include <string>
#include <string_view>
#include <vector>

#include "utils/text_input.h"

namespace vorlix {

class InputMask {
 public:
  explicit InputMask(std::string pattern);

  [[nodiscard]] const std::string& pattern() const { return _pattern; }
  // Whether the mask shapes anything (an empty pattern leaves text alone).
  [[nodiscard]] bool active() const { return !_places.empty(); }

  // The masked form of what the field holds after an edit.
  [[nodiscard]] std::string apply(std::string_view typed) const;
  // The same with the cursor: it stays behind the same typed character.
  // A selection collapses to its end.
  [[nodiscard]] TextInput apply(const TextInput& typed) const;

 private:
  [[nodiscard]] bool isSeparator(std::string_view character) const;

  std::string _pattern;
  std::vector<std::string> _places;  // one UTF-8 character each
};

}  // namespace vorlix
