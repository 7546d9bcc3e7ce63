/*
 * Joins the signed texts into one Content text; an empty list gives an empty Content.
 */
#include "message_type/envelope.h"

namespace vorlix {

Map envelope(const std::vector<std::string>& signedTexts) {
  std::string content;
  for (const auto& text : signedTexts) {
    content += text;
    content += "\n---\n";
  }
  return Map{{"Message-Type", "envelope"}, {"Content", std::move(content)}};
}

}  // namespace vorlix
