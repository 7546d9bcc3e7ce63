#pragma once
// Turning free text (server URLs, event ids, wallet names) into a safe part
// of a file name.

#include <string>
#include <string_view>

namespace vorlix {

// The text with every character other than a-z, A-Z, 0-9 and "." replaced by
// one "-". The text is read as UTF-8: a multi-byte character becomes a single
// "-", and so does every byte that is not valid UTF-8.
std::string fileNameRegExp(std::string_view text);

}  // namespace vorlix
