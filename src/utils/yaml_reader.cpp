/*
 * Turns one YAML text into a Value. read first rejects oversized input, bad characters and
 * over-limit flow collections, and only then runs yaml-cpp's parser over the text in place. The
 * parser feeds events to Builder, which keeps a stack of open maps and lists, counts nodes against
 * maxNodes, checks depth against maxDepth and stores anchored values for later aliases. Every
 * failure leaves as a YamlError, prefixed by a position when one is known.
 */
#include "utils/yaml_reader.h"

#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/exceptions.h>
#include <yaml-cpp/mark.h>
#include <yaml-cpp/parser.h>

#include <algorithm>
#include <istream>
#include <streambuf>
#include <string>
#include <vector>

#include "utils/yaml_flow_scan.h"
#include "utils/yaml_scalar.h"

namespace vorlix::yaml {
namespace {

using yaml::positionOf;

std::string positionOf(const YAML::Mark& mark) {
  if (mark.is_null()) return {};
  return position(static_cast<size_t>(mark.line) + 1, static_cast<size_t>(mark.column) + 1);
}

// Valid UTF-8 made only of characters a YAML stream may hold. yaml-cpp itself
// passes control characters on into texts, and a zero byte makes it read the
// whole text as UTF-16.
void checkCharacters(std::string_view text) {
  size_t pos = 0;
  while (pos < text.size()) {
    auto byte = static_cast<unsigned char>(text[pos]);
    // Printable ASCII is taken a byte at a time. Tab, line feed, carriage return and all other
    // bytes go through decodeUtf8 and isPrintable, so a byte 0x01 fails as "character U+0001 is
    // not allowed".
    if (byte >= 0x20 && byte < 0x7F) {
      ++pos;
      continue;
    }
    size_t start = pos;
    int32_t code = decodeUtf8(text, pos);
    if (code < 0) throw YamlError(positionOf(text, start) + "invalid UTF-8");
    if (!isPrintable(code)) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(code));
      throw YamlError(positionOf(text, start) + "character " + hex + " is not allowed");
    }
  }
}

// A read-only stream buffer over the text, so that yaml-cpp reads it in place.
class ViewBuffer : public std::streambuf {
 public:
  // setg exposes the whole text as the get area, so yaml-cpp reads it without a copy. The text
  // must outlive the stream, and read keeps both in its own scope.
  explicit ViewBuffer(std::string_view text) {
    char* begin = const_cast<char*>(text.data());
    setg(begin, begin, begin + text.size());
  }
};

// Builds the Value of one document from yaml-cpp's parse events, counting
// every node it builds (aliases again each time they are used, and the
// copies kept for later aliases) and the nesting depth.
class Builder final : public YAML::EventHandler {
 public:
  explicit Builder(const ReadLimits& limits) : _limits(limits) {}

  Value take() { return std::move(_root); }

  void OnDocumentStart(const YAML::Mark& mark) override {
    // The second document start throws from inside the parser, and read relies on this to reject a
    // stream with more than one document.
    if (++_documents > 1) throw YamlError(positionOf(mark) + "more than one document");
  }
  void OnDocumentEnd() override {}

  void OnNull(const YAML::Mark& mark, YAML::anchor_t anchor) override {
    _mark = mark;
    if (expectsKey()) throw YamlError(positionOf(mark) + "a map key must be a text");
    addNodes(1);
    deliver(Value(), 0, 1, anchor);
  }

  void OnAlias(const YAML::Mark& mark, YAML::anchor_t anchor) override {
    _mark = mark;
    // An id beyond the table was never defined. One that open marked incomplete is still being
    // built, so an alias to its own enclosing collection fails here.
    if (anchor >= _anchors.size() || !_anchors[anchor].complete) {
      throw YamlError(positionOf(mark) + "alias to a node that is not complete");
    }
    const Anchored& target = _anchors[anchor];
    // The alias adds target.height levels below the open stack. With maxDepth 3 and two open
    // collections, an alias to a list of scalars (height 1) gives 3 and passes, but one to a list
    // of lists (height 2) fails.
    if (_stack.size() + target.height > _limits.maxDepth) tooDeep();
    // Every use of an alias counts all of its target's nodes again.
    addNodes(target.nodes);
    if (expectsKey()) {
      const std::string* key = target.value.string();
      if (!key) throw YamlError(positionOf(mark) + "a map key must be a text");
      setKey(*key);
      return;
    }
    deliver(target.value, target.height, target.nodes, 0);
  }

  void OnScalar(const YAML::Mark& mark, const std::string& tag, YAML::anchor_t anchor,
                const std::string& text) override {
    _mark = mark;
    // Escapes in quoted scalars can make what the input check cannot see.
    if (tag != "?" && !isValidUtf8(text)) {
      throw YamlError(positionOf(mark) + "escape gives invalid UTF-8");
    }
    // Keys count as nodes like values: a map of two scalar pairs is five nodes, the map plus two
    // keys and two values.
    addNodes(1);
    if (expectsKey()) {
      // Keys are taken as written, so that every key our writer puts out
      // (as it is) reads back as the same text.
      if (anchor) remember(anchor, Value(text), 0, 1);
      setKey(text);
      return;
    }
    deliver(scalar(mark, tag, text), 0, 1, anchor);
  }

  void OnSequenceStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor,
                       YAML::EmitterStyle::value) override {
    open(mark, false, anchor);
  }
  void OnSequenceEnd() override { close(); }

  void OnMapStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor,
                  YAML::EmitterStyle::value) override {
    open(mark, true, anchor);
  }
  void OnMapEnd() override { close(); }

 private:
  // One open collection. firstNode is the node count when it opened, height starts at 1 for its
  // own level, and key/hasKey hold a map's pending key between the key and value events.
  struct Frame {
    bool isMap;
    Map map;
    List list;
    std::string key;
    bool hasKey = false;
    YAML::anchor_t anchor;
    size_t firstNode;
    size_t height = 1;
  };
  // The copy of an anchor's value, with the nodes and height an alias adds; complete is false
  // while an anchored collection is still open.
  struct Anchored {
    Value value;
    size_t nodes = 0;
    size_t height = 0;
    bool complete = false;
  };
  const ReadLimits& _limits;
  std::vector<Frame> _stack;
  std::vector<Anchored> _anchors;
  Value _root;
  size_t _nodes = 0;
  int _documents = 0;
  YAML::Mark _mark;

  [[nodiscard]] bool expectsKey() const {
    return !_stack.empty() && _stack.back().isMap && !_stack.back().hasKey;
  }

  void addNodes(size_t count) {
    _nodes += count;
    if (_nodes > _limits.maxNodes) {
      throw YamlError(positionOf(_mark) + "more than " + std::to_string(_limits.maxNodes) +
                      " nodes");
    }
  }

  [[noreturn]] void tooDeep() const {
    throw YamlError(positionOf(_mark) + "nesting deeper than " + std::to_string(_limits.maxDepth) +
                    " levels");
  }

  // A core null, bool, int or float tag resolves the text as a plain scalar and requires the
  // matching kind. So !!int "abc" fails and !!float "12" gives 12.0, while !!int and !!float
  // accept each other's numbers. Any other tag keeps the text.
  Value scalar(const YAML::Mark& mark, const std::string& tag, const std::string& text) const {
    static const std::string kCore = "tag:yaml.org,2002:";
    if (tag == "?") return resolvePlain(text);
    if (tag.size() <= kCore.size() || tag.compare(0, kCore.size(), kCore) != 0) {
      return Value(text);  // quoted, block and locally tagged scalars are texts
    }
    std::string_view type = std::string_view(tag).substr(kCore.size());
    if (type != "null" && type != "bool" && type != "int" && type != "float") return Value(text);
    Value value = resolvePlain(text);
    bool matches = (type == "null" && value.isNull()) || (type == "bool" && value.isBool()) ||
                   ((type == "int" || type == "float") && (value.isInt() || value.isDouble()));
    if (!matches)
      throw YamlError(positionOf(mark) + "\"" + text + "\" does not match the tag !!" +
                      std::string(type));
    if (type == "float" && value.isInt()) return Value(static_cast<double>(value.asInt()));
    return value;
  }

  void setKey(const std::string& key) {
    Frame& frame = _stack.back();
    if (frame.map.contains(key)) {
      throw YamlError(positionOf(_mark) + "duplicate key \"" + key + "\"");
    }
    frame.key = key;
    frame.hasKey = true;
  }

  void open(const YAML::Mark& mark, bool isMap, YAML::anchor_t anchor) {
    _mark = mark;
    if (expectsKey()) throw YamlError(positionOf(mark) + "a map key must be a text");
    if (_stack.size() + 1 > _limits.maxDepth) tooDeep();
    addNodes(1);
    if (anchor) {
      if (_anchors.size() <= anchor) _anchors.resize(anchor + 1);
      _anchors[anchor].complete = false;
    }
    _stack.push_back(Frame{isMap, {}, {}, {}, false, anchor, _nodes - 1});
  }

  void close() {
    Frame frame = std::move(_stack.back());
    _stack.pop_back();
    // Example: a list opened when the count reached 4 (firstNode 3) that holds two scalars closes
    // at 6, giving 3 nodes, the list and its two items.
    size_t nodes = _nodes - frame.firstNode;
    Value value = frame.isMap ? Value(std::move(frame.map)) : Value(std::move(frame.list));
    deliver(std::move(value), frame.height, nodes, frame.anchor);
  }

  void remember(YAML::anchor_t anchor, const Value& value, size_t height, size_t nodes) {
    // The stored copy counts as a second full value, so an anchored list of three nodes costs six
    // before any alias.
    addNodes(nodes);  // the copy kept for aliases
    if (_anchors.size() <= anchor) _anchors.resize(anchor + 1);
    _anchors[anchor] = Anchored{value, nodes, height, true};
  }

  void deliver(Value value, size_t height, size_t nodes, YAML::anchor_t anchor) {
    if (anchor) remember(anchor, value, height, nodes);
    if (_stack.empty()) {
      _root = std::move(value);
      return;
    }
    Frame& frame = _stack.back();
    frame.height = std::max(frame.height, height + 1);
    if (frame.isMap) {
      frame.map.set(frame.key, std::move(value));
      frame.hasKey = false;
    } else {
      frame.list.push_back(std::move(value));
    }
  }
};

}  // namespace

Value read(std::string_view text, const ReadLimits& limits) {
  if (text.size() > limits.maxInputBytes) {
    throw YamlError("text of " + std::to_string(text.size()) + " bytes is larger than " +
                    std::to_string(limits.maxInputBytes));
  }
  checkCharacters(text);
  checkFlowCollections(text, limits);
  ViewBuffer buffer(text);
  std::istream in(&buffer);
  Builder builder(limits);
  try {
    YAML::Parser parser(in);
    if (!parser.HandleNextDocument(builder)) return Value();
    // A second document fails as soon as it starts.
    parser.HandleNextDocument(builder);
  } catch (const YAML::Exception& e) {
    // yaml-cpp's own errors get the same position prefix from their mark. A YamlError from Builder
    // is not a YAML::Exception and passes through unchanged.
    throw YamlError(positionOf(e.mark) + e.msg);
  }
  return builder.take();
}

}  // namespace vorlix::yaml
