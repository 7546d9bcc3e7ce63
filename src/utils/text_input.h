#pragma once
// The model behind a text field: its text and selection. Controllers own
// these; pages copy them into their entries and report every change back.

#include <openssl/crypto.h>

#include <string>

#include "utils/utf8_offset.h"

namespace vorlix {

struct TextInput {
  std::string text;
  int selectionStart = 0;  // in characters
  int selectionEnd = 0;

  void clear() {
    text.clear();
    selectionStart = selectionEnd = 0;
  }
  // Overwrites the characters where they are kept, then clears: for what the
  // person typed once the screen no longer needs it.
  void wipe() {
    OPENSSL_cleanse(text.data(), text.size());
    clear();
  }
  // The cursor goes after the last character (not byte) of the new text.
  void setText(std::string value) {
    text = std::move(value);
    selectionStart = selectionEnd = utf8Length(text);
  }
};

}  // namespace vorlix
