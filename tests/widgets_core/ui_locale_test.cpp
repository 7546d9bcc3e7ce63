// The language of the toolkit's own texts follows the desktop: German for a
// German desktop, English for every other.

#include "main/ui_locale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace vorlix {
namespace {

TEST(UiLocale, GermanOnlyForAGermanDesktop) {
  const struct {
    std::vector<std::string> names;
    bool german;
  } cases[] = {
      {{"de_DE.UTF-8", "de_DE", "de", "C"}, true},
      {{"de_AT.UTF-8", "de_AT", "de", "C"}, true},
      {{"de"}, true},
      {{"de@euro"}, true},
      {{"en_GB.UTF-8", "en_GB", "en", "C"}, false},
      {{"fr_FR", "fr", "C"}, false},
      {{"dsb_DE", "dsb", "C"}, false},
      // The most preferred language decides.
      {{"fr", "de_DE", "de", "C"}, false},
      {{"C"}, false},
      {{}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.names.empty() ? "(none)" : c.names.front());
    const UiLocale locale = UiLocale::forLanguages(c.names);
    EXPECT_EQ(locale.german, c.german);
    EXPECT_EQ(std::string(locale.messagesLanguage), c.german ? "de_DE:de" : "en_US:en");
    ASSERT_FALSE(locale.candidates.empty());
    EXPECT_EQ(std::string(locale.candidates.front()), c.german ? "de_DE.UTF-8" : "en_US.UTF-8");
  }
}

class ScopedEnv {
 public:
  explicit ScopedEnv(const char* name) : _name(name) {
    if (const char* value = std::getenv(name)) _old = value;
  }
  ~ScopedEnv() {
    if (_old) {
      setenv(_name, _old->c_str(), 1);
    } else {
      unsetenv(_name);
    }
  }
  void set(const char* value) {
    if (value) {
      setenv(_name, value, 1);
    } else {
      unsetenv(_name);
    }
  }

 private:
  const char* _name;
  std::optional<std::string> _old;
};

TEST(UiLocale, ReadsTheDesktopLanguageFromTheEnvironment) {
  ScopedEnv language("LANGUAGE"), all("LC_ALL"), messages("LC_MESSAGES"), lang("LANG");
  const struct {
    const char* language;
    const char* all;
    const char* lang;
    bool german;
  } cases[] = {
      {nullptr, nullptr, "de_CH.UTF-8", true},
      {nullptr, nullptr, "en_US.UTF-8", false},
      {nullptr, "de_DE.UTF-8", "en_US.UTF-8", true},
      {"en_GB:de", nullptr, "de_DE.UTF-8", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lang);
    language.set(c.language);
    all.set(c.all);
    messages.set(nullptr);
    lang.set(c.lang);
    EXPECT_EQ(UiLocale::forDesktop().german, c.german);
  }
}

}  // namespace
}  // namespace vorlix
