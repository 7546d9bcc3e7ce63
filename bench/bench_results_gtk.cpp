// The results screen of a voting with 3,000 options (consensus-10, with a
// bar chart per option): opening it until its first frame is drawn, beside
// its floor, the same number of plain GTK rows (a label and a button each)
// built and drawn in the same window. Then, without a floor, scrolling the
// screen from the top to the bottom a page at a time, each page drawn
// before the next: the longest main-loop step meanwhile ("longest_step_ms",
// which includes waiting for the next frame), the memory the screen takes
// at the end ("rss_mb", resident size minus before opening; "rss_scroll_mb"
// of it since the first frame) and the cards that have widgets then
// ("cards_built").
//
// It needs a display; without one it runs itself again under xvfb-run.

#include <benchmark/benchmark.h>
#include <glib.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/main.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/window.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "gtk_frames.h"
#include "ui/gtk/page.h"
#include "ui/gtk/page_registry.h"
#include "ui/voting_result/gtk/voting_result_page.h"
#include "ui/voting_result/voting_result_controller.h"
#include "utils/log.h"

namespace {

using namespace vorlix;

constexpr int kOptions = 3000;

using vorlix::bench::waitForFrame;

Gtk::Window& window() { return vorlix::bench::sharedWindow(); }

double residentMegabytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1e6;
}

std::shared_ptr<VotingResultController> results() {
  Voting voting;
  voting.id = "bench";
  voting.type = "consensus-10";
  voting.status = "finished";
  voting.title = "Haushalt 2027";
  voting.clientData.shortDescription = "Welche Vorhaben sollen gefördert werden?";
  voting.votingResult.participants = 400;
  for (int i = 0; i < kOptions; ++i) {
    VotingOption option;
    option.id = std::to_string(i);
    option.name = "Vorhaben " + std::to_string(i + 1);
    option.clientData.shortDescription = "Ein Vorhaben des Vereins, kurz beschrieben.";
    voting.options.push_back(option);
    auto& counts = voting.votingResult.options[option.id];
    for (int64_t value = 0; value <= 10; ++value) counts.push_back({value, (i + value * 7) % 40});
    counts.push_back({-100, i % 5});
  }
  return VotingResultController::create(nullptr, nullptr, voting, {});
}

// A page of plain rows: one label and one button each, in a scrolled column.
struct PlainRows {
  Gtk::ScrolledWindow scroll;
  Gtk::Box column{Gtk::ORIENTATION_VERTICAL, 10};
  PlainRows() {
    for (int i = 0; i < kOptions; ++i) {
      auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
      row->pack_start(*Gtk::make_managed<Gtk::Label>("Vorhaben " + std::to_string(i + 1)),
                      Gtk::PACK_EXPAND_WIDGET);
      row->pack_start(*Gtk::make_managed<Gtk::Button>("?"), Gtk::PACK_SHRINK);
      column.pack_start(*row, Gtk::PACK_SHRINK);
    }
    scroll.add(column);
    scroll.show_all();
  }
};

std::unique_ptr<Page> showResults(const std::shared_ptr<VotingResultController>& controller) {
  std::unique_ptr<Page> page = PageRegistry::makePage(controller);
  window().add(*page);
  page->show();
  waitForFrame(*page);
  return page;
}

using vorlix::bench::closeUntimed;

void BM_OpenResults(benchmark::State& state) {
  auto controller = results();
  for (auto _ : state) {
    std::unique_ptr<Page> page = showResults(controller);
    closeUntimed(state, page);
  }
}

void BM_OpenResults_Floor(benchmark::State& state) {
  for (auto _ : state) {
    auto rows = std::make_unique<PlainRows>();
    window().add(rows->scroll);
    waitForFrame(rows->scroll);
    closeUntimed(state, rows);
  }
}

// Runs the main loop until the widget has drawn a frame and nothing is left
// to do, and keeps the longest step.
void settleTimed(Gtk::Widget& widget, double& longest) {
  bool drawn = false;
  auto connection = widget.signal_draw().connect(
      [&drawn](const Cairo::RefPtr<Cairo::Context>&) {
        drawn = true;
        return false;
      },
      false);
  while (!drawn || gtk_events_pending()) {
    const gint64 started = g_get_monotonic_time();
    gtk_main_iteration_do(!drawn);
    longest = std::max(longest, static_cast<double>(g_get_monotonic_time() - started) / 1000.0);
  }
  connection.disconnect();
}

// From the top to the bottom, a page at a time; no floor.
void BM_ScrollResults(benchmark::State& state) {
  auto controller = results();
  double longest = 0;
  double memory = 0;
  double scrolled = 0;
  double built = 0;
  for (auto _ : state) {
    const double before = residentMegabytes();
    std::unique_ptr<Page> page = showResults(controller);
    auto* resultPage = dynamic_cast<VotingResultPage*>(page.get());
    auto adjustment = resultPage->scroll().get_vadjustment();
    settleTimed(*page, longest);
    const double opened = residentMegabytes();
    // The end moves while cards are measured; a bound keeps a fault from
    // looping for ever.
    for (int step = 0; step < 100000; ++step) {
      const double end = adjustment->get_upper() - adjustment->get_page_size();
      if (adjustment->get_value() >= end) break;
      const gint64 started = g_get_monotonic_time();
      adjustment->set_value(std::min(end, adjustment->get_value() + adjustment->get_page_size()));
      longest = std::max(longest, static_cast<double>(g_get_monotonic_time() - started) / 1000.0);
      page->queue_draw();
      settleTimed(*page, longest);
    }
    if (!resultPage->cards().widgetOf(kOptions - 1)) state.SkipWithError("last card not shown");
    memory = std::max(memory, residentMegabytes() - before);
    scrolled = std::max(scrolled, residentMegabytes() - opened);
    built = static_cast<double>(resultPage->cards().builtCount());
    closeUntimed(state, page);
  }
  state.counters["longest_step_ms"] = longest;
  state.counters["rss_mb"] = memory;
  state.counters["rss_scroll_mb"] = scrolled;
  state.counters["cards_built"] = built;
}

// Scrolling first: resident size only tells growth before the heap holds
// the freed memory of other cases.
BENCHMARK(BM_ScrollResults)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_OpenResults)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenResults_Floor)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return vorlix::bench::runOnDisplay(argc, argv); }
