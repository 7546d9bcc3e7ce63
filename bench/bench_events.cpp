// The event browser with a group of 1,000 events: reading the event-list
// answer into events, and filtering them and building the rows' data, each
// beside the time to read the answer's YAML text alone.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/main_controller.h"
#include "objects/account.h"
#include "objects/voting_event.h"
#include "objects/voting_server.h"
#include "objects/wallet.h"
#include "ui/event/event_controller.h"
#include "utils/log.h"
#include "utils/yaml_converter.h"

namespace {

constexpr int kEvents = 1000;
constexpr const char* kUrl = "https://vorlix.example.org";

// An answer as a server sends it: every event with its rules, counters,
// client data and its open votings (two for most, none for every fifth).
std::string eventListAnswer() {
  std::string text = "Message-Type: event-list-response\nEvents:\n";
  for (int i = 0; i < kEvents; ++i) {
    const std::string id = std::to_string(i);
    text +=
        "  - id: verein/" + id + "\n    name: Veranstaltung " + id +
        "\n    date: 2026-05-01 18:00:00\n    lot_codes: true\n    paper_lots: " +
        (i % 3 == 0 ? "true" : "false") +
        "\n    estimated_turnout: 40\n    created_by: demo\n    modified_by: demo\n"
        "    naming_rules:\n      prefix: p\n      counter_width: 4\n      crc_length: 1\n"
        "      group_length: 4\n      group_separator: '-'\n      pattern: p-0000-0\n"
        "    lot_code_rules:\n      char_list: ABCDEFGHJKLMNPQRSTUVWXYZ123456789\n"
        "      final_length: 24\n      crc_length: 1\n      group_length: 4\n"
        "      group_separator: '-'\n      pattern: '####-####-####-####-####-###0'\n"
        "    voting_count:\n      idle: 1\n      open: 2\n      closed: 1\n      finished: 3\n"
        "    client_data: \"short-description: Eine Veranstaltung der Gruppe\\ndata-rev: 1\\n\"\n";
    if (i % 5 != 0) {
      text += "    open_votings:\n";
      for (int v = 0; v < 2; ++v) {
        text += "      - id: v" + id + "-" + std::to_string(v) +
                "\n        title: Frage\n        status: open\n        type: yes-no-rating\n";
      }
    }
  }
  return text;
}

std::vector<vorlix::VotingEvent> readEvents(const std::string& text) {
  vorlix::Map body = vorlix::YamlConverter().toMap(text);
  std::vector<vorlix::VotingEvent> events;
  for (const vorlix::Value& element : body.get("Events").asList())
    events.push_back(vorlix::VotingEvent::parse(element, kUrl));
  return events;
}

void BM_EventListRead(benchmark::State& state) {
  vorlix::Log::setDebugEnabled(false);
  const std::string text = eventListAnswer();
  for (auto _ : state) {
    auto events = readEvents(text);
    benchmark::DoNotOptimize(events.data());
  }
}
BENCHMARK(BM_EventListRead)->Unit(benchmark::kMillisecond);

// The floor of both: the answer's YAML text read into a map.
void BM_EventListRead_Floor(benchmark::State& state) {
  const std::string text = eventListAnswer();
  for (auto _ : state) {
    vorlix::Map body = vorlix::YamlConverter().toMap(text);
    benchmark::DoNotOptimize(&body);
  }
}
BENCHMARK(BM_EventListRead_Floor)->Unit(benchmark::kMillisecond);

// Filtering and the rows' data, with an account for every tenth event that
// has answered one of its open votings.
void BM_EventRows(benchmark::State& state) {
  vorlix::Log::setDebugEnabled(false);
  auto server = std::make_shared<vorlix::VotingServer>();
  server->url = kUrl;
  auto wallet = std::make_shared<vorlix::Wallet>();
  wallet->servers.push_back(server);
  auto main = vorlix::MainController::create();
  main->wallet = wallet;
  auto browser = std::make_shared<vorlix::EventController>();
  browser->mainController = main;
  browser->server = server;
  browser->events = readEvents(eventListAnswer());
  for (int i = 0; i < kEvents; i += 10) {
    auto account = std::make_shared<vorlix::Account>();
    account->userId = "p-" + std::to_string(i);
    account->eventId = "verein/" + std::to_string(i);
    account->privateKeyXB64Enc = account->privateKeyEdB64Enc = "blob";
    account->votings = {"v" + std::to_string(i) + "-0"};
    server->accounts.push_back(account);
  }
  browser->eventFilterClosed = true;
  size_t shown = 0;
  for (auto _ : state) {
    auto rows = browser->eventRows();
    shown = rows.size();
    benchmark::DoNotOptimize(rows.data());
  }
  if (shown != static_cast<size_t>(kEvents)) state.SkipWithError("not every event is shown");
}
BENCHMARK(BM_EventRows)->Unit(benchmark::kMillisecond);

void BM_EventRows_Floor(benchmark::State& state) { BM_EventListRead_Floor(state); }
BENCHMARK(BM_EventRows_Floor)->Unit(benchmark::kMillisecond);

}  // namespace
