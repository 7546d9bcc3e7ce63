#include "utils/yaml_flow_scan.h"

#include <algorithm>
#include <string>
#include <vector>

#include "utils/yaml_reader.h"

namespace vorlix::yaml {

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

namespace {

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

}  // namespace

void checkFlowCollections(std::string_view text, const ReadLimits& limits) {
  FlowScan(text, limits).run();
}

}  // namespace vorlix::yaml
