#pragma once
// Character positions in UTF-8 text. Text fields count their cursor and
// selection in characters; the text itself is kept as UTF-8 bytes.

#include <cstddef>
#include <string_view>

namespace vorlix {

// The number of characters (code points) in the text; a stray continuation
// byte does not start a character.
[[nodiscard]] int utf8Length(std::string_view text);
// The byte offset of the character at position `characters`, clamped to
// [0, text.size()].
[[nodiscard]] std::size_t utf8ByteOffset(std::string_view text, int characters);

}  // namespace vorlix
