/*
 * Checks three utilities through their public calls: that Map keeps first-insertion order and
 * gives null for absent keys, how Value writes numbers, booleans and null as text, and what each
 * Log formatter returns and when debug lines reach the installed sink.
 */
#include <gtest/gtest.h>

#include "utils/log.h"
#include "utils/value.h"

namespace vorlix {
namespace {

TEST(Map, KeepsInsertionOrderAndPlaceOnUpdate) {
  Map map;
  map.set("b", 1);
  map.set("a", "x");
  map.set("b", 2);
  std::vector<std::string> keys;
  // Setting "b" again after "a" leaves "b" first, so iteration follows first insertion, not last
  // update.
  for (const auto& entry : map) keys.push_back(entry.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(map.get("b"), Value(2));
  EXPECT_TRUE(map.get("missing").isNull());
}

TEST(Value, TextForms) {
  EXPECT_EQ(Value(1.0).toText(), "1.0");
  EXPECT_EQ(Value(0.25).toText(), "0.25");
  EXPECT_EQ(Value(-7).toText(), "-7");
  EXPECT_EQ(Value(true).toText(), "true");
  EXPECT_EQ(Value().toText(), "null");
}

TEST(Log, LineFormats) {
  EXPECT_EQ(Log::formatError("A", "b"), "\x1b[31mA [ERROR]: b\x1b[0m");
  EXPECT_EQ(Log::formatWarning("A", "b"), "\x1b[95mA [WARNING]:  b\x1b[0m");
  EXPECT_EQ(Log::formatInfo("A", "b"), "\x1b[34mA:  b\x1b[0m");
  EXPECT_EQ(Log::formatDebug("A", "b"), "A:  b");
}

TEST(Log, DebugLinesOnlyWhenEnabled) {
  std::vector<std::string> lines;
  Log::setSink([&](const std::string& line) { lines.push_back(line); });
  Log::setDebugEnabled(false);
  Log::d("T", "hidden");
  Log::setDebugEnabled(true);
  Log::d("T", "shown");
  // Removing the sink before the vector goes out of scope keeps later log calls from writing
  // through the captured reference.
  Log::setSink(nullptr);
  EXPECT_EQ(lines, (std::vector<std::string>{"T:  shown"}));
}

}  // namespace
}  // namespace vorlix
