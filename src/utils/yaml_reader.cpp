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

#include "utils/yaml_converter.h"
#include "utils/yaml_scalar.h"

namespace vorlix::yaml {
namespace {

std::string position(size_t line, size_t column) {
  return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": ";
}

// "line L, column C: " for a byte offset into text.
std::string positionOf(std::string_view text, size_t offset) {
  size_t line = 1 + static_cast<size_t>(std::count(text.begin(), text.begin() + offset, '\n'));
  size_t lineStart = text.rfind('\n', offset == 0 ? 0 : offset - 1);
  lineStart = (lineStart == std::string_view::npos || offset == 0) ? 0 : lineStart + 1;
  return position(line, offset - lineStart + 1);
}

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

// Walks the text along YAML's token rules to bound the flow collections
// ("[...]", "{...}") before yaml-cpp reads them: its scanner holds every
// token of a flow collection that might turn out to be a mapping key until
// the collection closes, so a deep or huge one costs far more memory and
// time than the text itself (16 MB of "[" took 3.7 GB and 18 s before it
// saw the first event). Nesting deeper than maxDepth and more flow entries
// than maxNodes fail here, and so does a quoted scalar without its end.
// Quoted scalars, comments and block scalars are skipped as yaml-cpp skips
// them; for block context the scan keeps the same indentation stack that
// decides where plain and block scalars end.
class FlowScan {
 public:
  FlowScan(std::string_view text, const ReadLimits& limits) : _t(text), _limits(limits) {}

  void run() {
    while (!atEnd()) line();
  }

 private:
  std::string_view _t;
  const ReadLimits& _limits;
  size_t _i = 0;
  size_t _lineStart = 0;
  size_t _flowEntries = 0;
  std::vector<long> _indents{-1};
  bool _plainOpen = false;
  long _plainMinIndent = 0;

  [[nodiscard]] bool atEnd() const { return _i >= _t.size(); }
  [[nodiscard]] char cur() const { return _t[_i]; }
  [[nodiscard]] long column() const { return static_cast<long>(_i - _lineStart); }
  static bool isBreak(char c) { return c == '\n' || c == '\r'; }
  static bool isBlank(char c) { return c == ' ' || c == '\t'; }
  static bool isFlowIndicator(char c) {
    return c == ',' || c == '[' || c == ']' || c == '{' || c == '}';
  }
  [[nodiscard]] bool blankOrEndAt(size_t p) const {
    return p >= _t.size() || isBlank(_t[p]) || isBreak(_t[p]);
  }
  [[nodiscard]] bool afterWhiteSpace() const {
    return _i == 0 || isBlank(_t[_i - 1]) || isBreak(_t[_i - 1]);
  }

  void consumeBreak() {
    if (cur() == '\r' && _i + 1 < _t.size() && _t[_i + 1] == '\n') ++_i;
    ++_i;
    _lineStart = _i;
  }
  // One character, keeping track of line starts.
  void step() {
    if (isBreak(cur())) {
      consumeBreak();
    } else {
      ++_i;
    }
  }
  void skipToLineEnd() {
    while (!atEnd() && !isBreak(cur())) ++_i;
  }
  void popIndentsAbove(long col) {
    while (_indents.back() > col) _indents.pop_back();
  }
  void pushIndent(long col) {
    if (col > _indents.back()) _indents.push_back(col);
  }

  [[noreturn]] void fail(const std::string& what) const {
    throw YamlError(positionOf(_t, std::min(_i, _t.size())) + what);
  }

  void line() {
    _lineStart = _i;
    long indent = 0;
    while (!atEnd() && cur() == ' ') ++_i, ++indent;
    while (!atEnd() && isBlank(cur())) ++_i;
    if (atEnd()) return;
    if (isBreak(cur())) {
      consumeBreak();  // an empty line keeps an open plain scalar open
      return;
    }
    if (cur() == '#') {
      _plainOpen = false;
      skipToLineEnd();
      return;
    }
    if (_plainOpen && indent >= _plainMinIndent) {
      tokens(true);  // the line continues a multi-line plain scalar
      return;
    }
    _plainOpen = false;
    if (indent == 0 && _t.compare(_i, 1, "%") == 0) {
      skipToLineEnd();
      return;
    }
    if (indent == 0 && (_t.compare(_i, 3, "---") == 0 || _t.compare(_i, 3, "...") == 0) &&
        blankOrEndAt(_i + 3)) {
      _indents.assign(1, -1);
      _i += 3;
    }
    tokens(false);
  }

  // The rest of a line in block context.
  void tokens(bool inPlain) {
    long nodeColumn = -1;
    while (!atEnd()) {
      char c = cur();
      if (isBreak(c)) {
        if (inPlain) {
          _plainOpen = true;
          _plainMinIndent = _indents.back() + 1;
        }
        consumeBreak();
        return;
      }
      if (isBlank(c)) {
        ++_i;
        continue;
      }
      if (c == '#' && afterWhiteSpace()) {
        inPlain = false;
        skipToLineEnd();
        continue;
      }
      if (c == ':' && blankOrEndAt(_i + 1)) {
        if (nodeColumn >= 0) pushIndent(nodeColumn);  // a block mapping at the key's column
        nodeColumn = -1;
        inPlain = false;
        ++_i;
        continue;
      }
      if (inPlain) {
        ++_i;
        continue;
      }
      popIndentsAbove(column());
      if ((c == '-' || c == '?') && blankOrEndAt(_i + 1)) {
        pushIndent(column());
        nodeColumn = -1;
        ++_i;
        continue;
      }
      if (nodeColumn < 0) nodeColumn = column();
      switch (c) {
        case '&':
        case '!':
        case '*':
          while (!atEnd() && !blankOrEndAt(_i)) ++_i;
          break;
        case '[':
        case '{':
          flow();
          break;
        case '"':
          skipDoubleQuoted();
          break;
        case '\'':
          skipSingleQuoted();
          break;
        case '|':
        case '>':
          blockScalar();
          return;
        default:
          inPlain = true;
          ++_i;
      }
    }
  }

  void flow() {
    size_t depth = 0;
    bool inPlain = false;
    while (!atEnd()) {
      char c = cur();
      if (isBreak(c)) {
        consumeBreak();
        continue;
      }
      if (isBlank(c)) {
        ++_i;
        continue;
      }
      if (c == '#' && afterWhiteSpace()) {
        inPlain = false;
        skipToLineEnd();
        continue;
      }
      if (c == '[' || c == '{') {
        if (++depth > _limits.maxDepth) {
          fail("nesting deeper than " + std::to_string(_limits.maxDepth) + " levels");
        }
        countEntry();
        inPlain = false;
        ++_i;
        continue;
      }
      if (c == ']' || c == '}') {
        ++_i;
        inPlain = false;
        if (--depth == 0) return;
        continue;
      }
      if (c == ',') {
        countEntry();
        inPlain = false;
        ++_i;
        continue;
      }
      if (c == ':' && (!inPlain || blankOrEndAt(_i + 1) ||
                       (_i + 1 < _t.size() && isFlowIndicator(_t[_i + 1])))) {
        inPlain = false;
        ++_i;
        continue;
      }
      if (inPlain) {
        ++_i;
        continue;
      }
      switch (c) {
        case '&':
        case '!':
        case '*':
          while (!atEnd() && !blankOrEndAt(_i) && !isFlowIndicator(cur())) ++_i;
          break;
        case '"':
          skipDoubleQuoted();
          break;
        case '\'':
          skipSingleQuoted();
          break;
        case '?':
          if (blankOrEndAt(_i + 1)) {
            ++_i;
            break;
          }
          [[fallthrough]];
        default:
          inPlain = true;
          ++_i;
      }
    }
  }

  void countEntry() {
    if (++_flowEntries > _limits.maxNodes) {
      fail("more than " + std::to_string(_limits.maxNodes) + " nodes");
    }
  }

  // yaml-cpp would end a quoted scalar silently at the end of the text, so
  // that a cut-off text could read as a whole one.
  [[noreturn]] void unterminated(size_t start) const {
    throw YamlError(positionOf(_t, start) + "quoted text without its end");
  }

  void skipDoubleQuoted() {
    const size_t start = _i++;
    while (!atEnd()) {
      char c = cur();
      if (c == '"') {
        ++_i;
        return;
      }
      if (c == '\\' && _i + 1 < _t.size()) ++_i;
      step();
    }
    unterminated(start);
  }

  void skipSingleQuoted() {
    const size_t start = _i++;
    while (!atEnd()) {
      if (cur() == '\'') {
        ++_i;
        if (atEnd() || cur() != '\'') return;
      }
      step();
    }
    unterminated(start);
  }

  // A literal or folded block scalar: its header, then every line that is
  // empty or indented at least as far as its content.
  void blockScalar() {
    const long parent = _indents.back();
    ++_i;
    long explicitIndent = 0;
    while (!atEnd() && !isBreak(cur())) {
      char c = cur();
      if (c >= '1' && c <= '9' && explicitIndent == 0) explicitIndent = c - '0';
      if (c == '#' && afterWhiteSpace()) {
        skipToLineEnd();
        break;
      }
      ++_i;
    }
    if (atEnd()) return;
    consumeBreak();
    long contentIndent = explicitIndent ? std::max(parent, 0L) + explicitIndent : -1;
    long leadingBlank = 0;
    while (!atEnd()) {
      size_t start = _i;
      long spaces = 0;
      while (!atEnd() && cur() == ' ') ++_i, ++spaces;
      if (atEnd()) return;
      if (isBreak(cur())) {
        leadingBlank = std::max(leadingBlank, spaces);
        consumeBreak();
        continue;
      }
      if (contentIndent < 0) {
        if (spaces <= parent) {
          _i = start;  // an empty scalar; this line belongs to the structure
          return;
        }
        contentIndent = std::max(spaces, leadingBlank);
      }
      if (spaces < contentIndent) {
        _i = start;
        return;
      }
      skipToLineEnd();
      if (!atEnd()) consumeBreak();
    }
  }
};

// A read-only stream buffer over the text, so that yaml-cpp reads it in place.
class ViewBuffer : public std::streambuf {
 public:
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
    if (anchor >= _anchors.size() || !_anchors[anchor].complete) {
      throw YamlError(positionOf(mark) + "alias to a node that is not complete");
    }
    const Anchored& target = _anchors[anchor];
    if (_stack.size() + target.height > _limits.maxDepth) tooDeep();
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
    size_t nodes = _nodes - frame.firstNode;
    Value value = frame.isMap ? Value(std::move(frame.map)) : Value(std::move(frame.list));
    deliver(std::move(value), frame.height, nodes, frame.anchor);
  }

  void remember(YAML::anchor_t anchor, const Value& value, size_t height, size_t nodes) {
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
  FlowScan(text, limits).run();
  ViewBuffer buffer(text);
  std::istream in(&buffer);
  Builder builder(limits);
  try {
    YAML::Parser parser(in);
    if (!parser.HandleNextDocument(builder)) return Value();
    // A second document fails as soon as it starts.
    parser.HandleNextDocument(builder);
  } catch (const YAML::Exception& e) {
    throw YamlError(positionOf(e.mark) + e.msg);
  }
  return builder.take();
}

}  // namespace vorlix::yaml
