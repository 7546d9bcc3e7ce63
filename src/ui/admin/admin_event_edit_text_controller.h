#pragma once
// The event text editor: group, name, date, short description and
// description of an event. For an event that exists it sends the whole
// event with the changes ("Änderungen speichern"); a new event goes on to
// the settings editor ("Weiter"), which defines it on the server.
//
// The editor works on a copy of the event: the shared record (the list's
// and the overview's) takes the changes only once the server accepted them,
// so a refused edit never shows as saved and no later update sends it.

#include <memory>
#include <string>

#include "async/task.h"
#include "exchange/server_response.h"
#include "objects/account.h"
#include "objects/group.h"
#include "objects/voting_event.h"
#include "objects/voting_server.h"
#include "ui/admin/admin_controller.h"
#include "ui/screen_controller.h"
#include "ui/window.h"
#include "utils/text_input.h"

namespace vorlix {

class AdminEventEditTextController : public Screen<AdminEventEditTextController> {
 public:
  static constexpr const char* kTitle = "Veranstaltung bearbeiten";
  static constexpr const char* kRefresh = "Aktualisieren";
  static constexpr const char* kGroupTitle = "Gruppe";
  static constexpr const char* kGeneralTitle = "Allgemeine Angaben";
  static constexpr const char* kNameHint = "Name";
  static constexpr const char* kDate = "Datum";
  static constexpr const char* kShortDescription = "Kurzbeschreibung";
  static constexpr const char* kDescriptionTitle = "Beschreibung";
  static constexpr const char* kSave = "Änderungen speichern";
  static constexpr const char* kNext = "Weiter";
  static constexpr const char* kNoAccount = "Kein Schlüsselbund geöffnet.";
  static constexpr int kNameMaxLength = 200;
  static constexpr int kShortDescriptionMaxLength = 500;

  std::shared_ptr<VotingServer> server;
  std::shared_ptr<Account> account;
  Group group;
  // The shared record; changed only by an accepted edit. For a new event,
  // the record the settings editor goes on with.
  std::shared_ptr<VotingEvent> event;
  // The copy being edited.
  VotingEvent draft;
  std::shared_ptr<AdminController> admin;
  ServerResponse response;
  TextInput name;
  TextInput shortDescription;

  // Without an event: a new one in the group, dated now.
  static std::shared_ptr<AdminEventEditTextController> create(
      std::shared_ptr<Account> account, std::shared_ptr<VotingEvent> event, Group group,
      std::shared_ptr<VotingServer> server);

  void onFirstFrame() override;
  // Reads the event again; what was typed and chosen here stays.
  Task<void> onRefresh();
  // The date picker, January 1 of this year to January 1 ten years on.
  Task<void> onDateOpen();
  // The description editor; its text becomes the description.
  Task<void> onDescriptionEdit();
  // The rendered description, for an event that may not be edited.
  void onDescriptionPreview();
  void onTitleChanged(TextInput value);
  void onShortDescriptionChanged(TextInput value);
  Task<void> onSubmit();

  [[nodiscard]] bool isNew() const { return draft.eventId.empty(); }
  [[nodiscard]] bool allowEdit() const;
  [[nodiscard]] bool allowSubmit() const;
  // "Name  (*)" while editable, else "Name ".
  [[nodiscard]] std::string nameLabel() const;
  [[nodiscard]] std::string dateText() const;
  [[nodiscard]] const std::string& description() const { return draft.clientData.description; }
  [[nodiscard]] std::string submitLabel() const { return isNew() ? kNext : kSave; }
  // The days the date picker offers, from the year of `today`.
  [[nodiscard]] static DateRange dateRange(const CalendarDate& today);

 private:
  void wipeInput() override;
  // Name and short description from their fields into the copy.
  void setEventData();
};

}  // namespace vorlix
