// The hand reader of a generation answer's code list agrees with the YAML
// parser on every text it takes and leaves every other shape to it; the
// controller stores the same codes either way.

#include "ui/admin/lot_code_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "objects/storage/store.h"
#include "stores/store_test_util.h"
#include "support/main_loop.h"
#include "ui/admin/lot_controller.h"
#include "utils/yaml_converter.h"

namespace vorlix {
namespace {

using Codes = std::vector<std::string>;

// The list under "codes" as the YAML parser reads it, when every entry is a
// text.
std::optional<Codes> parsedCodes(std::string_view text) {
  Value content;
  try {
    // A YamlError becomes nullopt, so text the parser cannot read compares like a list of the
    // wrong shape.
    content = YamlConverter().toDynamicUnCatch(text);
  } catch (const YamlError&) {
    return std::nullopt;
  }
  const Map* map = content.map();
  // A top level that is not a map, or a "codes" entry that is not a list, gives no codes.
  const List* list = map ? map->get("codes").list() : nullptr;
  if (!list) return std::nullopt;
  Codes codes;
  for (const Value& entry : *list) {
    // One entry that is not a text refuses the whole list instead of being skipped; for example,
    // "- 123" is read as a number.
    if (!entry.isString()) return std::nullopt;
    codes.push_back(entry.asString());
  }
  return codes;
}

// Builds 10,000 block entries. For example, i = 1000 gives "  - K3X-1000Q", since 1000 % 997 = 3.
// Every code starts and ends with a letter, so no entry reads as a number.
std::string manyCodes() {
  std::string text = "codes:\n";
  for (int i = 0; i < 10'000; ++i)
    text += "  - K" + std::to_string(i % 997) + "X-" + std::to_string(i) + "Q\n";
  return text;
}

TEST(LotCodeList, TakesOnlyTheServersShapeAndAgreesWithTheParser) {
  struct Case {
    const char* name;
    std::string text;
    bool handRead;
  };
  // Only the plain block shape is read by hand. Quoting, flow lists, comments, non-ASCII, values
  // YAML types as other than text, CR LF, tabs, uneven indentation, blank lines and extra keys all
  // fall to the parser.
  const Case cases[] = {
      {"as the server writes it", "codes:\n  - AB12-CD34\n  - x_y.z\n  - 7K\n", true},
      {"unindented, no final line feed", "codes:\n- A1\n- B2", true},
      {"ten thousand codes", manyCodes(), true},
      {"quoted texts", "codes:\n  - \"A 1\"\n  - 'B#2'\n", false},
      {"empty flow list", "codes: []\n", false},
      {"flow list", "codes: [a, b]\n", false},
      {"no list", "codes:\n", false},
      {"comment line before", "# answer\ncodes:\n  - a\n", false},
      {"comment after a code", "codes:\n  - a # c\n", false},
      {"non-ASCII codes", "codes:\n  - Äpfel-1\n  - 投票\n", false},
      {"a number", "codes:\n  - 123\n", false},
      {"a hexadecimal number", "codes:\n  - 0x1F\n", false},
      {"a decimal with exponent", "codes:\n  - 1e5\n", false},
      {"a boolean", "codes:\n  - a\n  - true\n", false},
      {"null", "codes:\n  - null\n", false},
      {"line feeds as CR LF", "codes:\r\n  - a\r\n", false},
      {"tab before the dash", "codes:\n\t- a\n", false},
      {"a deeper line continues the text", "codes:\n  - a\n    - b\n", false},
      {"a shallower line", "codes:\n  - a\n - b\n", false},
      {"blank line between codes", "codes:\n  - a\n\n  - b\n", false},
      {"another key after the list", "codes:\n  - a\nx: y\n", false},
      {"a code starting with a dash or a dot", "codes:\n  - -a\n  - .b\n", false},
      {"a dash without a space", "codes:\n  -a\n", false},
      {"space after the key", "codes: \n  - a\n", false},
      {"document start", "---\ncodes:\n  - a\n", false},
      {"colon inside a code", "codes:\n  - a:b\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<Codes> hand = readPlainCodeList(c.text);
    EXPECT_EQ(hand.has_value(), c.handRead);
    if (hand) {
      const std::optional<Codes> parsed = parsedCodes(c.text);
      // ASSERT returns from the whole test, not just this case, before *parsed could be read
      // empty.
      ASSERT_TRUE(parsed.has_value());
      EXPECT_EQ(*hand, *parsed);
    }
  }
}

// Both ways into the store: the server's shape, and shapes only the parser
// reads; a list that holds no texts stores nothing.
TEST(LotCodeList, ControllerStoresWhatEitherReaderGives) {
  struct Case {
    const char* name;
    const char* text;
    std::optional<Codes> stored;  // nothing: the list is refused
  };
  const Case cases[] = {
      {"server's shape", "codes:\n  - A-1\n  - B-2\n", Codes{"A-1", "B-2"}},
      {"quoted texts", "codes:\n  - \"A 1\"\n  - 'ÄB'\n", Codes{"A 1", "ÄB"}},
      {"flow list", "codes: [x, y]", Codes{"x", "y"}},
      {"a number among the codes", "codes:\n  - A-1\n  - 42\n", std::nullopt},
      {"empty list", "codes: []\n", std::nullopt},
      {"not YAML", "codes: [a\n", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own temporary folder and store, so every count starts at zero.
    test::TempDir dir;
    std::string error;
    std::shared_ptr<Store> store = Store::open(dir.path(), "codes", test::testStoreKey(), &error);
    ASSERT_TRUE(store) << error;
    LotController lots(std::make_shared<VotingServer>(), std::make_shared<VotingEvent>(),
                       std::make_shared<Account>());
    ASSERT_TRUE(lots.initController(store));
    // The result is nullopt on success and a failure text otherwise.
    const std::optional<std::string> failure = lots.addLotCodesFromServerResponse(c.text);
    if (!c.stored) {
      EXPECT_EQ(failure, std::string(LotController::kBadCodeList));
      // A refused list stores nothing at all; for example, "A-1" listed before the number 42 is
      // not kept either.
      EXPECT_EQ(lots.count(), 0u);
      EXPECT_EQ(store->count(), 0u);
      continue;
    }
    ASSERT_EQ(failure, std::nullopt);
    // The store count is checked first, so the index loop below stays in range.
    ASSERT_EQ(store->count(), c.stored->size());
    for (size_t i = 0; i < c.stored->size(); ++i) {
      EXPECT_EQ(lots.getLotCodeByIndex(i)->c, (*c.stored)[i]);
      // Each stored record is an active LotCode in list order; for example, index 1 of the
      // server's shape holds "B-2".
      EXPECT_EQ(store->valueAt(i), (LotCode{(*c.stored)[i], LotCode::kActive}.toRecord()));
    }
  }
}

}  // namespace
}  // namespace vorlix
