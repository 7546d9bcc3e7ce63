// The overview of an administered event with 200 votings, as the
// administrator waits for it, each beside the same number of plain rows
// (a button and a label of three lines each, in a list box) in the same
// window (the floor):
//   OpenOverview     from creating the page to its first drawn frame;
//   ReorderRedraw    one voting moved (as a drop or Alt+Down does) until
//                    the page has drawn the new order; the floor moves one
//                    plain row to the end of its list and draws.
//
// It needs a display; without one it runs itself again under xvfb-run.

#include <benchmark/benchmark.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/listbox.h>
#include <gtkmm/main.h>
#include <gtkmm/scrolledwindow.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "gtk_frames.h"
#include "ui/admin/admin_controller.h"
#include "ui/admin/admin_event_controller.h"
#include "ui/gtk/page.h"
#include "ui/gtk/page_registry.h"
#include "utils/log.h"

namespace {

using namespace vorlix;
using vorlix::bench::closeUntimed;
using vorlix::bench::waitForFrame;

constexpr int kVotings = 200;

Gtk::Window& window() { return vorlix::bench::sharedWindow(); }

std::shared_ptr<AdminEventController> overview() {
  auto server = std::make_shared<VotingServer>();
  static auto admin = AdminController::create(server);
  auto event = std::make_shared<VotingEvent>();
  event->eventId = "verein/satzung";
  event->name = "Satzungsreform";
  event->administrable = true;
  static const char* kStatuses[] = {"idle", "open", "closed", "finished"};
  static const char* kTypes[] = {"yes-no-rating", "consensus-5", "single-choice",
                                 "multiple-choice-3"};
  for (int i = 0; i < kVotings; ++i) {
    Voting voting;
    voting.id = "3f1c2a9e-0000-4000-8000-" + std::to_string(100000000000 + i);
    voting.title = "Antrag " + std::to_string(i + 1) + " zur Satzung – Änderung von § " +
                   std::to_string(i % 30 + 1);
    voting.status = kStatuses[i % 4];
    voting.type = kTypes[i % 4];
    event->votings.push_back(std::move(voting));
  }
  event->updateClientDataVotingOrder();
  return AdminEventController::create(nullptr, event, Group{}, server);
}

// The same number of plain rows: a button and a three-line label each.
struct PlainRows {
  Gtk::ScrolledWindow scroll;
  Gtk::ListBox list;
  PlainRows() {
    for (int i = 0; i < kVotings; ++i) {
      auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 16);
      row->pack_start(*Gtk::make_managed<Gtk::Button>("▶"), Gtk::PACK_SHRINK);
      row->pack_start(*Gtk::make_managed<Gtk::Label>("Antrag " + std::to_string(i + 1) +
                                                     "\nJa-Nein Abstimmung\nStatus: aktiv"),
                      Gtk::PACK_EXPAND_WIDGET);
      list.append(*row);
    }
    scroll.add(list);
    scroll.show_all();
  }
};

std::unique_ptr<Page> showOverview(const std::shared_ptr<AdminEventController>& controller) {
  std::unique_ptr<Page> page = PageRegistry::makePage(controller);
  window().add(*page);
  page->show();
  page->redraw();
  waitForFrame(*page);
  return page;
}

void BM_OpenOverview(benchmark::State& state) {
  auto controller = overview();
  for (auto _ : state) {
    std::unique_ptr<Page> page = showOverview(controller);
    closeUntimed(state, page);
  }
}

void BM_OpenOverview_Floor(benchmark::State& state) {
  for (auto _ : state) {
    auto rows = std::make_unique<PlainRows>();
    window().add(rows->scroll);
    waitForFrame(rows->scroll);
    closeUntimed(state, rows);
  }
}

void BM_ReorderRedraw(benchmark::State& state) {
  auto controller = overview();
  std::unique_ptr<Page> page = showOverview(controller);
  // Every row built (the rows after the first screenful follow in idle steps).
  vorlix::bench::untilIdle();
  auto& votings = controller->event->votings;
  for (auto _ : state) {
    // The local half of a reorder: the first voting goes to the end.
    Voting moved = votings.front();
    votings.erase(votings.begin());
    votings.push_back(std::move(moved));
    controller->event->updateClientDataVotingOrder();
    page->redraw();
    waitForFrame(*page);
  }
  window().remove();
}

void BM_ReorderRedraw_Floor(benchmark::State& state) {
  auto rows = std::make_unique<PlainRows>();
  window().add(rows->scroll);
  waitForFrame(rows->scroll);
  for (auto _ : state) {
    Gtk::ListBoxRow* first = rows->list.get_row_at_index(0);
    first->reference();
    rows->list.remove(*first);
    rows->list.insert(*first, -1);
    first->unreference();
    waitForFrame(rows->scroll);
  }
  window().remove();
}

BENCHMARK(BM_OpenOverview)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenOverview_Floor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReorderRedraw)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReorderRedraw_Floor)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return vorlix::bench::runOnDisplay(argc, argv); }
