#include "utils/bounded_text.h"

namespace vorlix {

std::string boundedBodyText(std::string_view body, size_t maxBytes) {
  if (body.size() <= maxBytes) return std::string(body);
  size_t cut = maxBytes;
  // Step back over continuation bytes to the start of the cut character.
  while (cut > 0 && (static_cast<unsigned char>(body[cut]) & 0xC0) == 0x80) --cut;
  return std::string(body.substr(0, cut)) + "…";
}

}  // namespace vorlix
