#pragma once
// The event settings editor: the estimated turnout and the rules by which
// the event forms participant ids and participation codes. It defines a new
// event ("Veranstaltung erzeugen", the second step after the text editor)
// or changes an existing one ("Veranstaltung ändern"). Once the server has
// made codes for the event, everything here is read-only.
//
// Like the text editor it works on a copy of the event and copies the
// values back only when the server accepted them. Every event sent from
// here uses participation codes and no paper credentials; that choice goes
// into the message only, so merely opening this screen changes nothing.

#include <array>
#include <memory>
#include <string>

#include "async/task.h"
#include "exchange/server_response.h"
#include "objects/account.h"
#include "objects/group.h"
#include "objects/lot_code_rules.h"
#include "objects/voting_event.h"
#include "objects/voting_server.h"
#include "ui/admin/admin_controller.h"
#include "ui/screen_controller.h"
#include "utils/text_input.h"

namespace vorlix {

class AdminEventEditSettingsController : public Screen<AdminEventEditSettingsController> {
 public:
  static constexpr const char* kTitle = "Veranstaltungseinstellungen";
  static constexpr const char* kRefresh = "Aktualisieren";
  static constexpr const char* kTurnout = "Voraussichtliche Teilnehmerzahl";
  static constexpr const char* kNamingPanel = "Einstellungen für Teilnehmerkennung";
  static constexpr const char* kCodePanel = "Einstellungen für Teilnahmecodes";
  static constexpr const char* kLength = "Anzahl der Zeichen";
  static constexpr const char* kCheckDigits = "davon Prüfziffern";
  static constexpr const char* kGroupLength = "gruppieren in Blöcken à ... Zeichen";
  static constexpr const char* kReset = "Werte zurücksetzen";
  static constexpr const char* kChange = "Veranstaltung ändern";
  static constexpr const char* kCreate = "Veranstaltung erzeugen";
  static constexpr const char* kNoAccount = "Kein Schlüsselbund geöffnet.";

  // One shown numeric field: its row label, the longest text it takes.
  enum class Field {
    turnout,
    counterWidth,
    namingCheckDigits,
    namingGroupLength,
    codeLength,
    codeCheckDigits,
    codeGroupLength,
  };
  [[nodiscard]] static int maxLength(Field field);

  std::shared_ptr<VotingServer> server;
  std::shared_ptr<Account> account;
  Group group;
  // The shared record; changed only by an accepted definition or update.
  std::shared_ptr<VotingEvent> event;
  std::shared_ptr<AdminController> admin;
  ServerResponse response;
  // The rules the screen started from: the event's own, or the defaults
  // for a new event. "Werte zurücksetzen" brings them back.
  NamingValues startNaming;
  LotCodeValues startLotCodes;
  CredentialValues startCredentials;
  // Whether each panel is open (naming rules, participation-code rules).
  std::array<bool, 3> expanded{false, false, false};

  TextInput estimatedTurnout;
  TextInput codeLength, codeCheckDigits, codeGroupLength, codeGroupSeparator;
  TextInput credentialLength, credentialCheckDigits, credentialGroupLength,
      credentialGroupSeparator;
  TextInput counterWidth, namingCheckDigits, namingGroupLength, namingGroupSeparator;

  static std::shared_ptr<AdminEventEditSettingsController> create(
      std::shared_ptr<Account> account, std::shared_ptr<VotingEvent> event, Group group,
      std::shared_ptr<VotingServer> server);

  void onFirstFrame() override;
  Task<void> onRefresh();
  void onReset();
  void onTogglePanel(std::size_t index);
  // Any change of a field: the submit button follows the fields.
  void onFieldChanged(Field field, TextInput value);
  Task<void> onSubmit();

  [[nodiscard]] TextInput& field(Field field);
  [[nodiscard]] bool isNew() const { return event->eventId.empty(); }
  [[nodiscard]] bool allowEdit() const;
  [[nodiscard]] bool allowSubmit() const;
  [[nodiscard]] std::string submitLabel() const { return isNew() ? kCreate : kChange; }
  [[nodiscard]] const std::string& eventName() const { return event->name; }

 private:
  void wipeInput() override;
  void setDefaults();
  // The event as it is to be sent: the copy with the fields' values and
  // participation codes as the way of taking part.
  [[nodiscard]] VotingEvent eventToSend() const;
};

}  // namespace vorlix
