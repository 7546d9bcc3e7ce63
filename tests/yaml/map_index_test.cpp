#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "utils/value.h"
#include "yaml/value_print.h"

namespace vorlix {
namespace {

using Model = std::vector<std::pair<std::string, int>>;

void expectSame(const Map& map, const Model& model, const std::vector<std::string>& keys,
                const std::string& step) {
  ASSERT_EQ(map.size(), model.size()) << step;
  size_t i = 0;
  for (const auto& entry : map) {
    EXPECT_EQ(entry.key, model[i].first) << step;
    EXPECT_EQ(entry.value, Value(model[i].second)) << step;
    ++i;
  }
  for (const auto& key : keys) {
    auto it =
        std::find_if(model.begin(), model.end(), [&](const auto& e) { return e.first == key; });
    const Value* found = map.find(key);
    if (it == model.end()) {
      EXPECT_EQ(found, nullptr) << step << " key " << key;
    } else {
      ASSERT_NE(found, nullptr) << step << " key " << key;
      EXPECT_EQ(*found, Value(it->second)) << step << " key " << key;
    }
  }
}

// Random sets, inserts, erases, copies and moves on maps that grow past the
// size where they start to keep an index and shrink below it again, checked
// after every step against a plain list of pairs.
TEST(MapIndex, BehavesLikeAnOrderedListOfPairs) {
  std::vector<std::string> keys;
  for (int i = 0; i < 60; ++i) keys.push_back("key-" + std::to_string(i));
  std::mt19937 random(7);
  std::uniform_int_distribution<size_t> pick(0, keys.size() - 1);
  std::uniform_int_distribution<int> action(0, 9);
  Map map;
  Model model;
  bool grew = false;
  bool shrankAfterGrowing = false;
  for (int step = 0; step < 3000; ++step) {
    const std::string& key = keys[pick(random)];
    auto it =
        std::find_if(model.begin(), model.end(), [&](const auto& e) { return e.first == key; });
    // Phases that let the map grow to about 45 entries, then shrink to about
    // 13, and grow again.
    const bool shrinking = (step / 1000) % 2 == 1;
    int a = action(random);
    if (shrinking && a >= 2 && a < 9) a = 6;
    if (a < 4) {
      map.set(key, step);
      if (it == model.end()) {
        model.emplace_back(key, step);
      } else {
        it->second = step;
      }
    } else if (a < 6) {
      map[key] = step;
      if (it == model.end()) {
        model.emplace_back(key, step);
      } else {
        it->second = step;
      }
    } else if (a < 9) {
      EXPECT_EQ(map.erase(key), it != model.end());
      if (it != model.end()) model.erase(it);
    } else if (step % 2) {
      Map copy(map);
      map = Map();  // the copy must not share anything with the original
      map = copy;
      copy.set("only-in-copy", 0);
      EXPECT_FALSE(map.contains("only-in-copy"));
    } else {
      Map moved(std::move(map));
      map = std::move(moved);
    }
    expectSame(map, model, keys, "step " + std::to_string(step));
    if (HasFatalFailure()) return;
    grew = grew || model.size() > 30;
    shrankAfterGrowing = shrankAfterGrowing || (grew && model.size() < 10);
  }
  EXPECT_TRUE(shrankAfterGrowing);
}

}  // namespace
}  // namespace vorlix
