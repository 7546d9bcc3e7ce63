/*
 * Writes tagged log lines: each level formats its line, with ANSI colour codes for info, warning
 * and error, and hands it to write, which sends it to the installed sink or else to standard
 * output. The debug flag and sink live in function-local statics; the flag starts from VORLIX_LOG
 * on first use.
 */
#include "utils/log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vorlix {
namespace {

constexpr std::string_view kEsc = "\x1b";

bool debugFromEnvironment() {
  const char* level = std::getenv("VORLIX_LOG");
  return level && std::strcmp(level, "debug") == 0;
}

bool& debugFlag() {
  // The environment is read once, on the first call; setDebugEnabled overrides it afterwards.
  static bool enabled = debugFromEnvironment();
  return enabled;
}

Log::Sink& sink() {
  static Log::Sink current;
  return current;
}

void write(const std::string& line) {
  if (sink()) {
    sink()(line);
    return;
  }
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  // Flushing each line makes it appear at once even when output is piped.
  std::fflush(stdout);
}

std::string join(std::initializer_list<std::string_view> parts) {
  std::string line;
  for (auto part : parts) line += part;
  return line;
}

}  // namespace

std::string Log::formatDebug(std::string_view tag, std::string_view text) {
  return join({tag, ":  ", text});
}
std::string Log::formatInfo(std::string_view tag, std::string_view text) {
  // ESC[34m turns the text blue and ESC[0m resets it; warnings use 95 and errors 31.
  return join({kEsc, "[34m", tag, ":  ", text, kEsc, "[0m"});
}
std::string Log::formatWarning(std::string_view tag, std::string_view text) {
  return join({kEsc, "[95m", tag, " [WARNING]:  ", text, kEsc, "[0m"});
}
std::string Log::formatError(std::string_view tag, std::string_view text) {
  return join({kEsc, "[31m", tag, " [ERROR]: ", text, kEsc, "[0m"});
}

void Log::d(std::string_view tag, std::string_view text) {
  // The line is only built when debug output is on.
  if (debugFlag()) write(formatDebug(tag, text));
}
void Log::i(std::string_view tag, std::string_view text) { write(formatInfo(tag, text)); }
void Log::w(std::string_view tag, std::string_view text) { write(formatWarning(tag, text)); }
void Log::e(std::string_view tag, std::string_view text) { write(formatError(tag, text)); }
// An empty line goes through the same sink as the others.
void Log::spacer() { write(""); }

void Log::setDebugEnabled(bool enabled) { debugFlag() = enabled; }
bool Log::debugEnabled() { return debugFlag(); }
void Log::setSink(Sink newSink) { sink() = std::move(newSink); }

}  // namespace vorlix
