// The list of an event's participation codes with 100,000 codes, as the
// administrator waits for it, each beside its floor in the same window:
//   OpenLotList       from creating the page to its first drawn frame; the
//                     floor sets a prepared list store of the same code
//                     texts on a plain fixed-height tree view and draws it;
//   FilterKeystroke   one keystroke in the search field (alternately "7"
//                     and "77") until the page has drawn the rows found;
//                     the floor is the bare substring scan over the texts.
//
// It needs a display; without one it runs itself again under xvfb-run.

#include <benchmark/benchmark.h>
#include <gtkmm/cellrenderertext.h>
#include <gtkmm/liststore.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/treeview.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_dir.h"
#include "gtk_frames.h"
#include "objects/storage/store.h"
#include "ui/admin/admin_event_lots_list_controller.h"
#include "ui/admin/gtk/admin_event_lots_list_page.h"
#include "ui/gtk/page_registry.h"

namespace {

using namespace vorlix;
using vorlix::bench::closeUntimed;
using vorlix::bench::waitForFrame;

constexpr int kCodes = 100'000;

Gtk::Window& window() { return vorlix::bench::sharedWindow(); }

SecureBytes storeKey() {
  SecureBytes key(32);
  for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<uint8_t>(i * 5 + 1);
  return key;
}

// An event's code store of 100,000 codes, every tenth used, every
// seventh invalidated.
struct Codes {
  vorlix::bench::BenchDir dir;
  std::shared_ptr<VotingEvent> event = std::make_shared<VotingEvent>();
  std::shared_ptr<LotController> lots;
  std::vector<std::string> texts;

  Codes() {
    event->eventId = "verein/e-2026";
    event->name = "Mitgliederversammlung";
    std::string copy = std::string(LotController::kCopyHeader) + event->eventId + "\n";
    char text[40];
    for (int i = 0; i < kCodes; ++i) {
      std::snprintf(text, sizeof text, "K%03dX-%06dQ-ZRTW", i % 997, i);
      texts.emplace_back(text);
      const int status = i % 10 == 0 ? 2 : i % 7 == 0 ? 0 : 1;
      copy += texts.back() + ";" + std::to_string(status) + ";''\n";
    }
    lots = std::make_shared<LotController>(nullptr, event, nullptr);
    if (!lots->initController(Store::open(dir.path(), "codes", storeKey(), nullptr)) ||
        lots->importText(copy).taken != kCodes)
      throw std::runtime_error("codes not stored");
  }
};

Codes& codes() {
  static Codes made;
  return made;
}

std::unique_ptr<Page> showList(const std::shared_ptr<AdminEventLotsListController>& controller) {
  std::unique_ptr<Page> page = PageRegistry::makePage(controller);
  window().add(*page);
  page->show();
  page->redraw();
  waitForFrame(static_cast<AdminEventLotsListPage&>(*page).codeList());
  return page;
}

void BM_OpenLotList(benchmark::State& state) {
  Codes& c = codes();
  for (auto _ : state) {
    auto controller = AdminEventLotsListController::create(nullptr, c.event, c.lots, nullptr);
    std::unique_ptr<Page> page = showList(controller);
    closeUntimed(state, page);
  }
}

// A plain fixed-height tree view over a list store of the code texts.
struct PlainList {
  Gtk::ScrolledWindow scroll;
  Gtk::TreeView view;
  Gtk::CellRendererText renderer;
  Gtk::TreeViewColumn column;
  PlainList() {
    column.pack_start(renderer, true);
    column.add_attribute(renderer.property_text(), textColumn());
    column.set_sizing(Gtk::TREE_VIEW_COLUMN_FIXED);
    column.set_fixed_width(300);
    view.append_column(column);
    view.set_fixed_height_mode(true);
    scroll.add(view);
    scroll.show_all();
  }
  static Gtk::TreeModelColumn<Glib::ustring>& textColumn() {
    static Gtk::TreeModelColumn<Glib::ustring> text;
    return text;
  }
};

Glib::RefPtr<Gtk::ListStore> plainStore() {
  static Glib::RefPtr<Gtk::ListStore> store = [] {
    static Gtk::TreeModelColumnRecord columns;
    columns.add(PlainList::textColumn());
    auto made = Gtk::ListStore::create(columns);
    for (const std::string& text : codes().texts) (*made->append())[PlainList::textColumn()] = text;
    return made;
  }();
  return store;
}

void BM_OpenLotList_Floor(benchmark::State& state) {
  Glib::RefPtr<Gtk::ListStore> store = plainStore();
  for (auto _ : state) {
    auto plain = std::make_unique<PlainList>();
    plain->view.set_model(store);
    window().add(plain->scroll);
    waitForFrame(plain->view);
    state.PauseTiming();
    plain->view.unset_model();
    state.ResumeTiming();
    closeUntimed(state, plain);
  }
}

void BM_FilterKeystroke(benchmark::State& state) {
  Codes& c = codes();
  auto controller = AdminEventLotsListController::create(nullptr, c.event, c.lots, nullptr);
  std::unique_ptr<Page> page = showList(controller);
  auto& list = static_cast<AdminEventLotsListPage&>(*page);
  bool longer = false;
  size_t found = 0;
  for (auto _ : state) {
    longer = !longer;
    TextInput typed;
    typed.setText(longer ? "77" : "7");
    controller->onLotCodeSearch(typed);
    // Not shown in a window of screens: the page is redrawn by hand.
    page->redraw();
    waitForFrame(list.codeList());
    found += controller->shownCount();
  }
  benchmark::DoNotOptimize(found);
  window().remove();
  page.reset();
  vorlix::bench::untilIdle();
}

void BM_FilterKeystroke_Floor(benchmark::State& state) {
  const std::vector<std::string>& texts = codes().texts;
  bool longer = false;
  for (auto _ : state) {
    longer = !longer;
    const std::string needle = longer ? "77" : "7";
    std::vector<size_t> found;
    for (size_t i = 0; i < texts.size(); ++i) {
      if (texts[i].find(needle) != std::string::npos) found.push_back(i);
    }
    benchmark::DoNotOptimize(found.data());
  }
}

BENCHMARK(BM_OpenLotList)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_OpenLotList_Floor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_FilterKeystroke)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_FilterKeystroke_Floor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace

int main(int argc, char** argv) { return vorlix::bench::runOnDisplay(argc, argv); }
