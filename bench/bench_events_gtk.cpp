// The event browser in GTK with a group of many events, as a person waits
// for it, each beside as many plain label rows in a list box in the same
// window (the floor):
//   Open      from creating the page to its first drawn frame;
//   Complete  from creating the page until every row is built and drawn;
//   Filter    the ended events shown as well, until drawn;
//   Redraw    a redraw with nothing changed (back from another screen).
// Without a display the program measures nothing (an empty report).

#include <benchmark/benchmark.h>
#include <glibmm/main.h>
#include <gtkmm/label.h>
#include <gtkmm/listbox.h>
#include <gtkmm/main.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/window.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "gtk_frames.h"
#include "ui/event/event_controller.h"
#include "ui/event/gtk/event_list_page.h"

namespace {

using vorlix::EventController;
using vorlix::EventListPage;

// Open events, shown at once; ended ones, shown with the filter "beendete".
constexpr int kOpenEvents = 1000;
constexpr int kEndedEvents = 250;

vorlix::VotingEvent event(int i, bool open) {
  vorlix::VotingEvent event;
  event.eventId = "verein/" + std::to_string(i);
  event.name = "Veranstaltung " + std::to_string(i);
  event.lotCodes = true;
  event.clientData.shortDescription = "Eine Veranstaltung der Gruppe";
  if (i % 7 == 0) {
    event.clientData.shortDescription =
        "Eine längere Beschreibung, die über mehr als drei Zeilen geht, wenn die Spalte schmal "
        "ist: Tagesordnung, Wahlen, Anträge, Berichte, Verschiedenes und noch einiges mehr, "
        "was erst nach einem Klick auf den Link ganz zu lesen ist. " +
        std::string(200, 'x');
  }
  vorlix::Voting voting;
  voting.id = std::to_string(i);
  voting.status = open ? "open" : "finished";
  event.votings.push_back(voting);
  event.votingCount.open = open ? 1 : 0;
  event.votingCount.finished = open ? 0 : 1;
  return event;
}

std::shared_ptr<EventController> controllerWithEvents() {
  auto controller = std::make_shared<EventController>();
  controller->currentGroup.id = "verein";
  controller->currentGroup.name = "Verein";
  for (int i = 0; i < kOpenEvents + kEndedEvents; ++i)
    controller->events.push_back(event(i, i % 5 != 4 || i >= 5 * kEndedEvents));
  return controller;
}

double seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void untilDrawn(Gtk::Window& window) { vorlix::bench::waitForFrame(window); }
using vorlix::bench::untilIdle;

class Shown {
 public:
  Shown() {
    _window.set_default_size(1000, 800);
    _window.show();
    untilIdle();
  }
  Gtk::Window& window() { return _window; }
  void show(Gtk::Widget& widget) {
    _window.add(widget);
    widget.show();
  }
  // In a scrolling view, as the page shows its list.
  void showScrolled(Gtk::Widget& widget) {
    _scrolled.add(widget);
    widget.show();
    show(_scrolled);
  }

 private:
  Gtk::Window _window;
  Gtk::ScrolledWindow _scrolled;
};

std::unique_ptr<EventListPage> openPage(Shown& shown,
                                        const std::shared_ptr<EventController>& controller) {
  auto page = std::make_unique<EventListPage>(controller);
  page->redraw();
  shown.show(*page);
  untilDrawn(shown.window());
  return page;
}

void BM_EventPageOpen(benchmark::State& state) {
  for (auto _ : state) {
    Shown shown;
    auto controller = controllerWithEvents();
    const auto start = std::chrono::steady_clock::now();
    auto page = openPage(shown, controller);
    state.SetIterationTime(seconds(start));
    untilIdle();
  }
}

void BM_EventPageComplete(benchmark::State& state) {
  for (auto _ : state) {
    Shown shown;
    auto controller = controllerWithEvents();
    const auto start = std::chrono::steady_clock::now();
    auto page = openPage(shown, controller);
    untilIdle();
    untilDrawn(shown.window());
    state.SetIterationTime(seconds(start));
    if (!page->allRowsDone()) state.SkipWithError("rows left unbuilt");
  }
}

void BM_EventPageFilter(benchmark::State& state) {
  for (auto _ : state) {
    Shown shown;
    auto controller = controllerWithEvents();
    auto page = openPage(shown, controller);
    untilIdle();
    const auto start = std::chrono::steady_clock::now();
    controller->eventFilterClosed = true;
    page->redraw();
    untilDrawn(shown.window());
    state.SetIterationTime(seconds(start));
    untilIdle();
  }
}

void BM_EventPageRedraw(benchmark::State& state) {
  Shown shown;
  auto controller = controllerWithEvents();
  auto page = openPage(shown, controller);
  untilIdle();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    page->redraw();
    untilDrawn(shown.window());
    state.SetIterationTime(seconds(start));
  }
}

// The floor: a list box of `rows` plain labels built and drawn in the window.
void labelRowsFloor(benchmark::State& state, int rows) {
  for (auto _ : state) {
    Shown shown;
    const auto start = std::chrono::steady_clock::now();
    Gtk::ListBox list;
    for (int i = 0; i < rows; ++i)
      list.append(*Gtk::make_managed<Gtk::Label>("Veranstaltung " + std::to_string(i)));
    list.show_all();
    shown.showScrolled(list);
    untilDrawn(shown.window());
    state.SetIterationTime(seconds(start));
  }
}

void registerAll() {
  const auto add = [](const char* name, auto function) {
    benchmark::RegisterBenchmark(name, function)->Unit(benchmark::kMillisecond)->UseManualTime();
  };
  add("BM_EventPageOpen", BM_EventPageOpen);
  add("BM_EventPageOpen_Floor", [](benchmark::State& s) { labelRowsFloor(s, kOpenEvents); });
  add("BM_EventPageComplete", BM_EventPageComplete);
  add("BM_EventPageComplete_Floor", [](benchmark::State& s) { labelRowsFloor(s, kOpenEvents); });
  add("BM_EventPageFilter", BM_EventPageFilter);
  add("BM_EventPageFilter_Floor",
      [](benchmark::State& s) { labelRowsFloor(s, kOpenEvents + kEndedEvents); });
  add("BM_EventPageRedraw", BM_EventPageRedraw);
  add("BM_EventPageRedraw_Floor", [](benchmark::State& s) { labelRowsFloor(s, kOpenEvents); });
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (gtk_init_check(&argc, &argv)) {
    Gtk::Main::init_gtkmm_internals();
    registerAll();
  } else {
    benchmark::RegisterBenchmark("BM_EventPageOpen", [](benchmark::State& state) {
      for (auto _ : state) {
      }
      state.SkipWithError("no display");
    });
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
