#include "utils/markdown.h"

#include <gtest/gtest.h>

#include <string>

namespace vorlix {
namespace {

TEST(MarkdownTest, ConvertsCommonMarkWithHtmlPassingThrough) {
  struct Case {
    const char* name;
    std::string markdown;
    std::string html;
  };
  const Case cases[] = {
      {"heading and paragraph", "# Titel\n\nEin *kurzer* Text",
       "<h1>Titel</h1>\n<p>Ein <em>kurzer</em> Text</p>\n"},
      {"CRLF line ends", "# Titel\r\n\r\n- a\r\n- b\r\n",
       "<h1>Titel</h1>\n<ul>\n<li>a</li>\n<li>b</li>\n</ul>\n"},
      {"CRLF in a code block", "```\r\nx\r\ny\r\n```\r\n", "<pre><code>x\ny\n</code></pre>\n"},
      {"HTML block", "<div class=\"h1\">Wahl</div>\n\n**fett**",
       "<div class=\"h1\">Wahl</div>\n<p><strong>fett</strong></p>\n"},
      {"inline HTML", "a <b>b</b> c", "<p>a <b>b</b> c</p>\n"},
      {"link", "[Info](https://example.org/a?b=1&c=2)",
       "<p><a href=\"https://example.org/a?b=1&amp;c=2\">Info</a></p>\n"},
      {"escaped entities", "5 < 6 & 7", "<p>5 &lt; 6 &amp; 7</p>\n"},
      {"no trailing line end in the source", "Text", "<p>Text</p>\n"},
      {"empty text", "", "\n"},
      {"only blank lines", "\r\n\r\n", "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(markdownToHtml(c.markdown), c.html);
  }
}

}  // namespace
}  // namespace vorlix
