// The description editor with a 50 KB description: one formatting button on
// a selection in the middle of the text and the conversion for the preview,
// beside the floor: a plain insertion of the same markup into the same text
// and the same conversion.

#include <benchmark/benchmark.h>

#include <string>

#include "ui/admin/admin_markdown_controller.h"
#include "utils/markdown.h"

namespace {

// About 50 KB of Markdown with headings, lists and non-ASCII text.
std::string description() {
  std::string text;
  for (int i = 0; text.size() < 50 * 1024; ++i) {
    text += "## Abschnitt " + std::to_string(i) + ": Größe und Übersicht – 会议\n\n";
    text += "Die Versammlung berät über den Haushalt, die Straßenbäume und das Sommerfest. ";
    text += "Anträge werden *vorab* eingereicht; Ergebnisse stehen **am Ende** fest.\n\n";
    text += "* erster Punkt\n* zweiter Punkt mit [Verweis](https://example.org/" +
            std::to_string(i) + ")\n\n";
  }
  return text;
}

void BM_FormatButtonAndPreview(benchmark::State& state) {
  const std::string text = description();
  auto editor = vorlix::AdminMarkdownController::create(text, "Beschreibung");
  const int middle = 20000;
  for (auto _ : state) {
    editor->textController.text = text;
    editor->textController.selectionStart = middle;
    editor->textController.selectionEnd = middle + 40;
    editor->applyFormat(0);
    std::string html = vorlix::markdownToHtml(editor->textController.text);
    benchmark::DoNotOptimize(html);
  }
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_FormatButtonAndPreview)->Unit(benchmark::kMillisecond);

// The floor: the same markup put in by a plain insertion, and the conversion.
void BM_FormatButtonAndPreview_Floor(benchmark::State& state) {
  const std::string text = description();
  for (auto _ : state) {
    std::string changed = text;
    changed.insert(20000 + 40, "**");
    changed.insert(20000, "**");
    std::string html = vorlix::markdownToHtml(changed);
    benchmark::DoNotOptimize(html);
  }
}
BENCHMARK(BM_FormatButtonAndPreview_Floor)->Unit(benchmark::kMillisecond);

}  // namespace
