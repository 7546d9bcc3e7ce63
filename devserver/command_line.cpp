/*
 * Turns the arguments after the program name into Options, left to right. The first bad argument
 * ends parsing with an error text and no options, and a repeated option overwrites the earlier
 * value.
 */
#include "command_line.h"

#include <string_view>

namespace vorlix::devserver {

namespace {

// Accepts only a whole decimal number from 0 to 65535. std::stoi throws when there are no digits
// or the number overflows int, and the used count rejects trailing text such as "80x". On failure
// port is left unchanged.
bool parsePort(const std::string& text, int& port) {
  try {
    size_t used = 0;
    int value = std::stoi(text, &used);
    if (used != text.size() || value < 0 || value > 65535) return false;
    port = value;
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

ParsedArgs parseArgs(int argc, const char* const* argv) {
  Options options;
  auto fail = [](std::string error) { return ParsedArgs{std::nullopt, std::move(error)}; };
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Splits at the first '=', so "--name=a=b" gives the value "a=b". "--demo=" still has an
    // inline value, the empty one, and is refused below.
    const auto equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    std::optional<std::string> inlineValue;
    if (equals != std::string::npos) inlineValue = arg.substr(equals + 1);

    if (name == "--demo" || name == "--verbose" || name == "--help") {
      if (inlineValue) return fail("option " + name + " takes no value");
      if (name == "--demo") options.demo = true;
      if (name == "--verbose") options.verbose = true;
      if (name == "--help") options.help = true;
      continue;
    }
    if (name != "--data-dir" && name != "--port" && name != "--messaging-port" &&
        name != "--name" && name != "--community" && name != "--app-revision") {
      return fail("unknown option: " + arg);
    }
    std::string value;
    if (inlineValue) {
      value = *inlineValue;
    } else if (i + 1 < argc && !std::string_view(argv[i + 1]).starts_with("--")) {
      // The next argument is the value; one that is itself an option means
      // the value was forgotten.
      value = argv[++i];
    } else {
      return fail("option " + name + " needs a value");
    }

    if (name == "--data-dir") {
      // An empty value, from "--data-dir=" or an empty next argument, would give no directory, so
      // it is refused; --name and --community accept empty values.
      if (value.empty()) return fail("option --data-dir needs a value");
      options.dataDir = value;
    } else if (name == "--port" || name == "--messaging-port") {
      if (!parsePort(value, name == "--port" ? options.port : options.messagingPort)) {
        return fail("option " + name + " needs a port number from 0 to 65535, not \"" + value +
                    "\"");
      }
    } else if (name == "--name") {
      options.name = value;
    } else if (name == "--community") {
      options.community = value;
    } else {
      options.appRevision = value;
    }
  }
  return ParsedArgs{options, {}};
}

}  // namespace vorlix::devserver
