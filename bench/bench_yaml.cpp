// YAML writing and reading of a message with 1,000 entries, beside their
// floors: a plain concatenation of the same keys and values, and yaml-cpp's
// own parse of the same text.

#include <benchmark/benchmark.h>
#include <yaml-cpp/yaml.h>

#include <charconv>

#include "utils/yaml_converter.h"

namespace {

using vorlix::List;
using vorlix::Map;
using vorlix::Value;

// Builds 1,000 entries that cycle through eight value kinds by i % 8: text with non-ASCII letters,
// ints, text with brackets, multi-line text, digit-only text, bools, doubles and a mixed eighth
// kind. In the eighth kind, i = 7, 207 and so on give a nested map, i = 15, 215 and so on give a
// list of maps, and others such as i = 23 give "p0001-23".
Map message() {
  Map map;
  for (int i = 0; i < 1000; ++i) {
    std::string key = "Field-" + std::to_string(i);
    switch (i % 8) {
      case 0:
        map.set(key, "Abstimmung über den Haushalt " + std::to_string(i));
        break;
      case 1:
        map.set(key, i * 37);
        break;
      case 2:
        map.set(key, "Frage: " + std::to_string(i) + " [optional]");
        break;
      case 3:
        map.set(key, "Zeile eins\nZeile zwei\n\nZeile vier");
        break;
      case 4:
        // Digit-only text, which a writer has to keep as a string rather than emit as an int.
        map.set(key, std::to_string(100000 + i));  // a number held as text
        break;
      case 5:
        map.set(key, i % 3 == 0);
        break;
      case 6:
        map.set(key, i / 8.0);
        break;
      default:
        if (i % 100 == 7) {
          map.set(key, Map{{"name", "Fest"}, {"prefix", "p"}, {"count", i}});
        } else if (i % 100 == 15) {
          map.set(key, List{Map{{"id", "0"}, {"vote", 1}}, Map{{"id", "1"}, {"vote", -100}}});
        } else {
          map.set(key, "p0001-" + std::to_string(i));
        }
    }
  }
  return map;
}

// The writing floor appends each key with ": " and each list item with "- ", one per line, with no
// quoting, escaping or indentation. Nested values are appended in place, and Null appends nothing.
void appendPlain(std::string& out, const Value& value) {
  // Large enough for std::to_chars output of any int64 or the shortest form of any double.
  char buffer[32];
  switch (value.type()) {
    case Value::Type::Null:
      break;
    case Value::Type::String:
      out += value.asString();
      break;
    case Value::Type::Int: {
      auto end = std::to_chars(buffer, buffer + sizeof buffer, value.asInt()).ptr;
      out.append(buffer, end);
      break;
    }
    case Value::Type::Double: {
      auto end = std::to_chars(buffer, buffer + sizeof buffer, value.asDouble()).ptr;
      out.append(buffer, end);
      break;
    }
    case Value::Type::Bool:
      out += value.asBool() ? "true" : "false";
      break;
    case Value::Type::List:
      for (const auto& item : value.asList()) {
        out += "- ";
        appendPlain(out, item);
        out += '\n';
      }
      break;
    case Value::Type::Map:
      for (const auto& entry : value.asMap()) {
        out += entry.key;
        out += ": ";
        appendPlain(out, entry.value);
        out += '\n';
      }
      break;
  }
}

void BM_ToYaml(benchmark::State& state) {
  const Map map = message();
  vorlix::YamlConverter converter;
  // The converter is made once, and each iteration serializes the whole map; DoNotOptimize keeps
  // the result alive.
  for (auto _ : state) benchmark::DoNotOptimize(converter.toYaml(map));
}
BENCHMARK(BM_ToYaml);

void BM_ToYaml_Floor(benchmark::State& state) {
  // Wrapped in a Value so that appendPlain starts in its Map case.
  const Value map(message());
  for (auto _ : state) {
    std::string out;
    appendPlain(out, map);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_ToYaml_Floor);

void BM_ToMap(benchmark::State& state) {
  vorlix::YamlConverter converter;
  // The text comes from the converter itself, so reading measures the exact format the writer
  // emits.
  const std::string text = converter.toYaml(message());
  for (auto _ : state) benchmark::DoNotOptimize(converter.toMap(text));
}
BENCHMARK(BM_ToMap);

void BM_ToMap_Floor(benchmark::State& state) {
  const std::string text = vorlix::YamlConverter().toYaml(message());
  // Times only yaml-cpp's parse into nodes, without the conversion to a Map that BM_ToMap also
  // pays.
  for (auto _ : state) benchmark::DoNotOptimize(YAML::Load(text));
}
BENCHMARK(BM_ToMap_Floor);

}  // namespace
