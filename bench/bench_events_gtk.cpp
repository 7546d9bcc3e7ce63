// The event browser's rows in GTK: building and measuring the widgets of
// 1,000 event rows, beside as many plain label rows in the same list box.
// Without a display the program measures nothing (an empty report).

#include <benchmark/benchmark.h>
#include <gtkmm/label.h>
#include <gtkmm/listbox.h>
#include <gtkmm/main.h>

#include <string>
#include <vector>

#include "ui/event/event_controller.h"
#include "ui/event/gtk/event_list_page.h"

namespace {

constexpr int kRows = 1000;

std::vector<vorlix::EventRow> rows() {
  std::vector<vorlix::EventRow> out;
  for (int i = 0; i < kRows; ++i) {
    vorlix::EventRow row;
    row.eventId = "verein/" + std::to_string(i);
    row.title = "Veranstaltung " + std::to_string(i);
    row.titleBold = i % 10 == 0;
    row.shortDescription = "Eine Veranstaltung der Gruppe";
    row.icon = i % 10 == 0 ? vorlix::EventRowIcon::check : vorlix::EventRowIcon::badgeGrey;
    row.firstLine = i % 10 == 0 ? "neu: 1 (von 2)" : "offen: 2";
    row.firstLineGreen = row.firstLineBold = i % 10 == 0;
    row.secondLine = "beendet: 3";
    out.push_back(row);
  }
  return out;
}

// Built, shown and measured at a window's width, as the page lays them out.
void measure(Gtk::ListBox& list) {
  list.show_all();
  int minimum = 0;
  int natural = 0;
  list.get_preferred_height_for_width(1000, minimum, natural);
  benchmark::DoNotOptimize(natural);
}

void BM_EventPageRows(benchmark::State& state) {
  const auto data = rows();
  for (auto _ : state) {
    Gtk::ListBox list;
    for (const auto& row : data) list.append(*vorlix::EventListPage::makeRow(row));
    measure(list);
  }
}

void BM_EventPageRows_Floor(benchmark::State& state) {
  const auto data = rows();
  for (auto _ : state) {
    Gtk::ListBox list;
    for (const auto& row : data) list.append(*Gtk::make_managed<Gtk::Label>(row.title));
    measure(list);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (gtk_init_check(&argc, &argv)) {
    Gtk::Main::init_gtkmm_internals();
    benchmark::RegisterBenchmark("BM_EventPageRows", BM_EventPageRows)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_EventPageRows_Floor", BM_EventPageRows_Floor)
        ->Unit(benchmark::kMillisecond);
  } else {
    benchmark::RegisterBenchmark("BM_EventPageRows", [](benchmark::State& state) {
      for (auto _ : state) {
      }
      state.SkipWithError("no display");
    });
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
