/*
 * Turns Values into a compact tagged byte form and reads them back. Each value starts with a
 * one-byte tag. After it comes a varint length or count, a zigzag varint integer, eight
 * little-endian bytes for a double, or nested items. appendValue writes recursively. readAt reads
 * recursively under a depth limit and checks every length against the bytes left, returning false
 * on truncated or unknown input. readValue and readKey advance the caller's position, so several
 * items can be read from one buffer in turn; decodeValue also requires the whole buffer to be
 * used.
 */
#include "objects/storage/store_codec.h"

#include <cstring>

namespace vorlix::store_codec {

namespace {

enum Tag : uint8_t {
  tagNull = 0,
  tagString = 1,
  tagInt = 2,
  tagDouble = 3,
  tagFalse = 4,
  tagTrue = 5,
  tagList = 6,
  tagMap = 7,
};

// Bounds nesting while reading, so deep or damaged input cannot recurse without limit; anything
// nested more than 200 levels fails.
constexpr int maxDepth = 200;

// Seven bits per byte, lowest first, with the high bit set on every byte but the last; for
// example, 300 becomes 0xAC 0x02.
void appendVarint(uint64_t number, std::string& out) {
  while (number >= 0x80) {
    out += static_cast<char>((number & 0x7F) | 0x80);
    number >>= 7;
  }
  out += static_cast<char>(number);
}

// Reads at most ten bytes (shifts 0 to 63). It fails when input runs out or the tenth byte still
// has its continuation bit set. pos stays advanced past the bytes read even on failure.
bool readVarint(const uint8_t* data, size_t size, size_t& pos, uint64_t& number) {
  number = 0;
  for (int shift = 0; shift < 64; shift += 7) {
    if (pos >= size) return false;
    const uint8_t byte = data[pos++];
    number |= static_cast<uint64_t>(byte & 0x7F) << shift;
    if (!(byte & 0x80)) return true;
  }
  return false;
}

void appendText(const std::string& text, std::string& out) {
  appendVarint(text.size(), out);
  out += text;
}

bool readText(const uint8_t* data, size_t size, size_t& pos, std::string& text) {
  uint64_t length = 0;
  // Comparing with size - pos rather than computing pos + length keeps a huge damaged length from
  // overflowing.
  if (!readVarint(data, size, pos, length) || length > size - pos) return false;
  text.assign(reinterpret_cast<const char*>(data + pos), length);
  pos += length;
  return true;
}

// Undoes zigzag: even inputs give non-negative numbers and odd inputs give negative ones. For
// example, 3 gives 1 ^ all-ones = -2, and 4 gives 2 ^ 0 = 2.
int64_t unzigzag(uint64_t zigzag) {
  return static_cast<int64_t>((zigzag >> 1) ^ (~(zigzag & 1) + 1));
}

bool readAt(const uint8_t* data, size_t size, size_t& pos, Value& out, int depth) {
  if (pos >= size || depth > maxDepth) return false;
  switch (data[pos++]) {
    case tagNull:
      out = Value();
      return true;
    case tagString: {
      uint64_t length = 0;
      if (!readVarint(data, size, pos, length) || length > size - pos) return false;
      out = Value(std::string(reinterpret_cast<const char*>(data + pos), length));
      pos += length;
      return true;
    }
    case tagInt: {
      uint64_t zigzag = 0;
      if (!readVarint(data, size, pos, zigzag)) return false;
      out = Value(unzigzag(zigzag));
      return true;
    }
    case tagDouble: {
      if (size - pos < 8) return false;
      uint64_t bits = 0;
      // Builds the bits least significant byte first whatever the host byte order, matching how
      // appendValue writes them.
      for (int i = 7; i >= 0; --i) bits = (bits << 8) | data[pos + i];
      pos += 8;
      double number = 0;
      std::memcpy(&number, &bits, sizeof number);
      out = Value(number);
      return true;
    }
    case tagFalse:
      out = Value(false);
      return true;
    case tagTrue:
      out = Value(true);
      return true;
    case tagList: {
      uint64_t count = 0;
      // Every element takes at least one byte, which bounds a damaged count.
      if (!readVarint(data, size, pos, count) || count > size - pos) return false;
      // The items are read in place, in the list that becomes the value.
      out = Value(List());
      List& list = out.asList();
      list.reserve(count);
      for (uint64_t i = 0; i < count; ++i) {
        if (!readAt(data, size, pos, list.emplace_back(), depth + 1)) return false;
      }
      return true;
    }
    case tagMap: {
      uint64_t count = 0;
      // Each entry needs at least a key length byte and a value tag, so a valid count is at most
      // half the bytes left.
      if (!readVarint(data, size, pos, count) || count > (size - pos) / 2) return false;
      Map map;
      for (uint64_t i = 0; i < count; ++i) {
        std::string key;
        Value item;
        if (!readText(data, size, pos, key) || !readAt(data, size, pos, item, depth + 1)) {
          return false;
        }
        map.set(key, std::move(item));
      }
      out = Value(std::move(map));
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

void appendValue(const Value& value, std::string& out) {
  switch (value.type()) {
    case Value::Type::Null:
      out += static_cast<char>(tagNull);
      break;
    case Value::Type::String:
      out += static_cast<char>(tagString);
      appendText(value.asString(), out);
      break;
    case Value::Type::Int: {
      // Shifting the unsigned copy avoids shifting a negative signed number. The XOR with all ones
      // for negatives gives zigzag: -1 becomes 1, 1 becomes 2.
      const auto number = static_cast<uint64_t>(value.asInt());
      out += static_cast<char>(tagInt);
      appendVarint((number << 1) ^ (value.asInt() < 0 ? ~uint64_t{0} : 0), out);
      break;
    }
    case Value::Type::Double: {
      uint64_t bits = 0;
      const double number = value.asDouble();
      std::memcpy(&bits, &number, sizeof bits);
      out += static_cast<char>(tagDouble);
      for (int i = 0; i < 8; ++i) out += static_cast<char>((bits >> (8 * i)) & 0xFF);
      break;
    }
    case Value::Type::Bool:
      out += static_cast<char>(value.asBool() ? tagTrue : tagFalse);
      break;
    case Value::Type::List:
      out += static_cast<char>(tagList);
      appendVarint(value.asList().size(), out);
      for (const auto& item : value.asList()) appendValue(item, out);
      break;
    case Value::Type::Map:
      out += static_cast<char>(tagMap);
      appendVarint(value.asMap().size(), out);
      for (const auto& entry : value.asMap()) {
        // Map keys are written as bare text without a tag, which is why readAt reads them with
        // readText.
        appendText(entry.key, out);
        appendValue(entry.value, out);
      }
      break;
  }
}

std::string encodeValue(const Value& value) {
  std::string out;
  appendValue(value, out);
  return out;
}

bool readValue(const uint8_t* data, size_t size, size_t& pos, Value& out) {
  return readAt(data, size, pos, out, 0);
}

// Accepts only the int and string tags, the two alternatives a key can hold; any other tag fails.
bool readKey(const uint8_t* data, size_t size, size_t& pos,
             std::variant<int64_t, std::string>& key) {
  if (pos >= size) return false;
  switch (data[pos++]) {
    case tagInt: {
      uint64_t zigzag = 0;
      if (!readVarint(data, size, pos, zigzag)) return false;
      key = unzigzag(zigzag);
      return true;
    }
    case tagString: {
      std::string text;
      if (!readText(data, size, pos, text)) return false;
      key = std::move(text);
      return true;
    }
    default:
      return false;
  }
}

bool decodeValue(const uint8_t* data, size_t size, Value& out) {
  size_t pos = 0;
  // Requiring pos == size rejects trailing bytes after a complete value.
  return readAt(data, size, pos, out, 0) && pos == size;
}

}  // namespace vorlix::store_codec
