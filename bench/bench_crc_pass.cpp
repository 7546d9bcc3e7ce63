// Checking the check digits of a typed participation code, against the bare
// CRC-32 and decimal formatting of the same text.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <string>

#include "utils/crc_pass.h"
#include "utils/log.h"

namespace {

// A code as the default rules form it: 24 characters in groups of four,
// 29 with the separators, the last one the check digit.
std::string validCode() {
  const std::string body = "Ab3d-XyZ9-kLmN-pQr7-sTuV-wXy";
  return body + vorlix::crcDigits(body, 1);
}

void BM_CrcPass(benchmark::State& state) {
  vorlix::Log::setDebugEnabled(false);
  const std::string code = validCode();
  const int length = static_cast<int>(code.size());
  for (auto _ : state) {
    bool pass = vorlix::crcPass(1, length, code);
    benchmark::DoNotOptimize(pass);
  }
  if (!vorlix::crcPass(1, length, code)) state.SkipWithError("code does not pass");
}
BENCHMARK(BM_CrcPass);

void BM_CrcPass_Floor(benchmark::State& state) {
  const std::string code = validCode();
  for (auto _ : state) {
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(code.data()),
                            static_cast<uInt>(code.size() - 1));
    std::string decimal = std::to_string(crc);
    bool pass = decimal.back() == code.back();
    benchmark::DoNotOptimize(pass);
  }
}
BENCHMARK(BM_CrcPass_Floor);

}  // namespace
