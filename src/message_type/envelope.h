#pragma once
// The "envelope" around complete signed message texts: each is followed by
// "\n---\n", the last one too.

#include <string>
#include <vector>

#include "utils/value.h"

namespace vorlix {

Map envelope(const std::vector<std::string>& signedTexts);

}  // namespace vorlix
