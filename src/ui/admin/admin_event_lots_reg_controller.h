#pragma once
// Generating participation codes: the administrator enters how many, the
// server makes them and hands them over encrypted, and the event's
// LotController stores them. A count above what the server hands out at
// once goes out in several requests, whose progress the screen shows.
//
// The screen closes with true once the codes are stored; a refusal stays
// on the screen with its error, the count kept for another try.

#include <cstdint>
#include <memory>
#include <string>

#include "async/task.h"
#include "exchange/server_response.h"
#include "objects/account.h"
#include "objects/voting_event.h"
#include "objects/voting_server.h"
#include "ui/admin/admin_controller.h"
#include "ui/admin/lot_controller.h"
#include "ui/screen_controller.h"
#include "utils/text_input.h"

namespace vorlix {

class AdminEventLotsRegController : public Screen<AdminEventLotsRegController> {
 public:
  static constexpr const char* kTitle = "Teilnahmecodes erzeugen";
  static constexpr const char* kCardTitle = "Teilnahmecodes erzeugen";
  static constexpr const char* kCount = "Anzahl";
  static constexpr const char* kSubmit = "Codes erzeugen";
  static constexpr int kCountMaxLength = 7;

  std::shared_ptr<Account> account;
  std::shared_ptr<VotingEvent> event;
  std::shared_ptr<LotController> lots;
  std::shared_ptr<VotingServer> server;
  std::shared_ptr<AdminController> admin;
  ServerResponse response;
  // The requested count and the field it is typed into.
  int64_t count = 0;
  TextInput countField;
  // Codes stored and asked for while a generation in several requests runs.
  int64_t progressDone = 0;
  int64_t progressTotal = 0;

  static std::shared_ptr<AdminEventLotsRegController> create(std::shared_ptr<Account> account,
                                                             std::shared_ptr<VotingEvent> event,
                                                             std::shared_ptr<LotController> lots,
                                                             std::shared_ptr<VotingServer> server);

  // Every change of the count field: an empty field is 0; digits alone
  // become the count; anything else puts the previous count back.
  void onCount(TextInput value);
  // Enter in the count field: sends when a request is allowed.
  void onEnter();
  Task<void> onCodesRequest();
  // Back is refused while the codes are being made.
  bool onWillPop() override;

  [[nodiscard]] bool administrable() const;
  [[nodiscard]] bool allowRequest() const;
  // Whether the progress of several requests is shown, and its line.
  [[nodiscard]] bool showProgress() const;
  [[nodiscard]] double progressFraction() const;
  [[nodiscard]] std::string progressText() const;
  [[nodiscard]] const std::string& eventName() const { return event->name; }
  [[nodiscard]] std::string eventDate() const;
  [[nodiscard]] std::string createdLine() const;

 private:
  void wipeInput() override { countField.wipe(); }
};

}  // namespace vorlix
