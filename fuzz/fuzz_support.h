#pragma once
// Shared set-up of the fuzz targets: log lines are dropped, since writing
// every rejected input to standard output would cost most of the run time.

#include "utils/log.h"

namespace vorlix::fuzz {

inline void quietLog() {
  Log::setDebugEnabled(false);
  Log::setSink([](const std::string&) {});
}

}  // namespace vorlix::fuzz

// Used by every target; libFuzzer calls it once before the first input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vorlix::fuzz::quietLog();
  return 0;
}
