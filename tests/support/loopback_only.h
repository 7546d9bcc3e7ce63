#pragma once
// Every test program keeps to this machine (loopback_only.cpp is compiled
// into each): the loopback guard is on, every service address that a test
// does not set points at a closed loopback port, and an address the guard
// refuses fails the test that asked for it.

#include <string>
#include <vector>

#include "utils/loopback_guard.h"
#include "utils/settings.h"

namespace vorlix::test {

// Nothing listens there: a connection is refused at once.
inline constexpr const char* kClosedLoopbackUrl = "https://127.0.0.1:9/";
inline constexpr const char* kClosedLoopbackHost = "127.0.0.1:9";

// Points every service address of the settings at the closed loopback port.
void setLoopbackAddresses(Settings& settings);

// While it lives, refusals of the guard are collected here instead of
// failing the test: for tests of the guard itself.
class ExpectedRefusals {
 public:
  ExpectedRefusals();
  ~ExpectedRefusals();
  ExpectedRefusals(const ExpectedRefusals&) = delete;
  ExpectedRefusals& operator=(const ExpectedRefusals&) = delete;

  [[nodiscard]] const std::vector<std::string>& messages() const;

 private:
  loopback::RefusalHook _previous;
};

}  // namespace vorlix::test
