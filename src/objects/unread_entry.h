#pragma once
// An entry of a stored list that could not be read (a date that does not
// parse, a damaged field). It is kept in the form in which it is written
// (YamlConverter::asWritten) and written back at its place on every save, so
// that saving a wallet never drops what this version failed to understand.

#include <cstddef>
#include <string>
#include <vector>

#include "utils/value.h"

namespace vorlix {

struct UnreadEntry {
  size_t position = 0;  // how many readable entries came before it
  Value raw;            // the entry in its written form
  std::string error;    // why it could not be read (no secrets: field names only)
};

// The readable items and the unread entries in one list, in their original
// order; items added since reading come after every unread entry before them.
template <class Item, class ToValue>
List mergeUnread(const std::vector<Item>& items, const std::vector<UnreadEntry>& unread,
                 ToValue&& toValue) {
  List list;
  list.reserve(items.size() + unread.size());
  size_t next = 0;
  for (size_t i = 0; i <= items.size(); ++i) {
    while (next < unread.size() && (unread[next].position <= i || i == items.size())) {
      list.push_back(unread[next++].raw);
    }
    if (i < items.size() && items[i]) list.push_back(toValue(*items[i]));
  }
  return list;
}

}  // namespace vorlix
