// The ballot screen of a voting with 200 options (consensus-10): opening it
// (building the page until its first frame is drawn; the cards below the
// first screen follow in idle batches, timed apart until all are built) and
// redrawing it after one answer, each beside its floor: the same number of plain GTK rows (a
// label and a button each) built, and all of them redrawn, under the same
// conditions in the same window.
//
// It needs a display; without one it runs itself again under xvfb-run.

#include <benchmark/benchmark.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/main.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/window.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "gtk_frames.h"
#include "objects/account.h"
#include "ui/gtk/page.h"
#include "ui/gtk/page_registry.h"
#include "ui/voting/gtk/voting_page.h"
#include "ui/voting/voting_controller.h"
#include "utils/log.h"

namespace {

using namespace vorlix;

constexpr int kOptions = 200;

using vorlix::bench::waitForFrame;

Gtk::Window& window() { return vorlix::bench::sharedWindow(); }

std::shared_ptr<VotingController> ballot() {
  auto voting = std::make_shared<Voting>();
  voting->id = "bench";
  voting->type = "consensus-10";
  voting->status = "open";
  voting->title = "Haushalt 2027";
  voting->clientData.shortDescription = "Welche Vorhaben sollen gefördert werden?";
  for (int i = 0; i < kOptions; ++i) {
    VotingOption option;
    option.id = std::to_string(i);
    option.name = "Vorhaben " + std::to_string(i + 1);
    option.clientData.shortDescription = "Ein Vorhaben des Vereins, kurz beschrieben.";
    voting->options.push_back(option);
  }
  VotingEvent event;
  event.eventId = "bench/e1";
  return VotingController::create(std::make_shared<Account>(), false, nullptr, voting, event);
}

// A page of plain rows: one label and one button each, in a scrolled column.
struct PlainRows {
  Gtk::ScrolledWindow scroll;
  Gtk::Box column{Gtk::ORIENTATION_VERTICAL, 10};
  std::vector<Gtk::Label*> labels;
  PlainRows() {
    for (int i = 0; i < kOptions; ++i) {
      auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
      auto* label = Gtk::make_managed<Gtk::Label>("Vorhaben " + std::to_string(i + 1));
      row->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
      row->pack_start(*Gtk::make_managed<Gtk::Button>("?"), Gtk::PACK_SHRINK);
      column.pack_start(*row, Gtk::PACK_SHRINK);
      labels.push_back(label);
    }
    scroll.add(column);
    scroll.show_all();
  }
};

// Shows the ballot page in the window and waits for its first frame, or for
// the frame after every card was built.
std::unique_ptr<Page> showBallot(const std::shared_ptr<VotingController>& controller,
                                 bool allCards) {
  std::unique_ptr<Page> page = PageRegistry::makePage(controller);
  window().add(*page);
  page->show();
  if (allCards) {
    auto* ballotPage = dynamic_cast<VotingPage*>(page.get());
    while (!ballotPage->allCardsBuilt()) gtk_main_iteration_do(TRUE);
  }
  waitForFrame(*page);
  return page;
}

using vorlix::bench::closeUntimed;

void BM_OpenBallot(benchmark::State& state) {
  auto controller = ballot();
  for (auto _ : state) {
    std::unique_ptr<Page> page = showBallot(controller, false);
    closeUntimed(state, page);
  }
}

// Until every card is built (they follow the first frame in idle batches);
// no floor of its own: compare it with BM_OpenBallot_Floor.
void BM_OpenBallotAllCards(benchmark::State& state) {
  auto controller = ballot();
  for (auto _ : state) {
    std::unique_ptr<Page> page = showBallot(controller, true);
    closeUntimed(state, page);
  }
}

void BM_OpenBallot_Floor(benchmark::State& state) {
  for (auto _ : state) {
    auto rows = std::make_unique<PlainRows>();
    window().add(rows->scroll);
    waitForFrame(rows->scroll);
    closeUntimed(state, rows);
  }
}

void BM_RedrawAfterAnswer(benchmark::State& state) {
  auto controller = ballot();
  std::unique_ptr<Page> page = showBallot(controller, true);
  int64_t value = 0;
  for (auto _ : state) {
    value = (value + 1) % 11;
    controller->setVotingValued("0", value);
    page->redraw();
    waitForFrame(*page);
  }
  window().remove();
}

void BM_RedrawAfterAnswer_Floor(benchmark::State& state) {
  PlainRows rows;
  window().add(rows.scroll);
  waitForFrame(rows.scroll);
  int round = 0;
  for (auto _ : state) {
    ++round;
    for (size_t i = 0; i < rows.labels.size(); ++i)
      rows.labels[i]->set_text("Vorhaben " + std::to_string(i + 1) + (round % 2 ? " " : ""));
    waitForFrame(rows.scroll);
  }
  window().remove();
}

BENCHMARK(BM_OpenBallot)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenBallotAllCards)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenBallot_Floor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RedrawAfterAnswer)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RedrawAfterAnswer_Floor)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return vorlix::bench::runOnDisplay(argc, argv); }
