#pragma once
// The participation-code screen ("Anmeldung") of one event. It works on the
// browser's EventController: its current event, its response and its three
// inputs; this screen only adds what is drawn for the event.

#include <memory>
#include <string>

#include "objects/voting_event.h"
#include "ui/screen_controller.h"

namespace vorlix {

class Account;
class EventController;

class EventLotController : public Screen<EventLotController> {
 public:
  static constexpr const char* kTitle = "Anmeldung";
  static constexpr const char* kIdCardTitle = "Bitte gebe Deine User-ID und TAN ein";
  static constexpr const char* kUserIdLabel = "User-ID";
  static constexpr const char* kTanLabel = "TAN";
  static constexpr const char* kAlreadyThere = "Teilnahmecode für dieses Event bereits vorhanden";
  static constexpr const char* kOr = "ODER";
  static constexpr const char* kCodeCardTitle = "Bitte gebe Deinen Teilnahmecode ein";
  static constexpr const char* kCodeCardSubtitle =
      "Um mit abzustimmen, ist ein Teilnahmecode erforderlich. Du erhälst diesen in der Regel "
      "vom Veranstaltungsleiter.";
  static constexpr const char* kCodeLabel = "Teilnahmecode";
  static constexpr const char* kSubmit = "Anmelden";
  static constexpr const char* kUndecryptableTitle =
      "Teilnahmecode für diese Abstimmung konnte nicht entschlüsselt werden";
  static constexpr const char* kUndecryptableText =
      "Der Veranstaltungsleiter hat Dir bereits einen verschlüsselten Teilnahmecode hinterlegt, "
      "welcher von dieser Vorlix App abgerufen wurde, die App konnte den Teilnahmecode jedoch "
      "nicht entschlüsseln.\n\nDie wahrscheinichste Ursache dafür ist, dass Du Dich erneut, mit "
      "einem anderem Gerät, registriert hast, nachdem der Teilnahmecode verschlüsselt "
      "wurde.\n\nLösungsvorschläge:\n\n- Wenn Du den ursprünglichen Schlüsselbund exportiert und "
      "gespeichert hast, importiere diesen in diese App.\n\n- Wenn der ursprünglichen "
      "Schlüsselbund sich auf einem anderen Gerät befindet, welchen Du jetzt nutzen kannst, "
      "wechsle zu dem anderen Gerät und rufe 'Neue Teilnahmecodes' erneut auf\n\n- Wende Dich an "
      "den Veranstaltungsleiter, damit er für Dich Deinen Teilnahmecode erneut verschlüsseln und "
      "auf den Server hinterlassen kann";
  static constexpr const char* kBack = "Zurück";
  static constexpr const char* kWithoutLogin = "Weiter ohne Anmeldung (Abstimmen nicht möglich)";

  std::shared_ptr<EventController> events;
  VotingEvent event;

  static std::shared_ptr<EventLotController> create(std::shared_ptr<EventController> events,
                                                    VotingEvent event);

  // What the screen shows for the wallet's account for the event.
  [[nodiscard]] std::shared_ptr<Account> account() const;
  // No account yet, or a usable one: the inputs are offered.
  [[nodiscard]] bool showInputs() const;
  // The user-id card holds inputs (not the "already there" text).
  [[nodiscard]] bool idInputsShown() const;
  [[nodiscard]] bool showIdCard() const;
  [[nodiscard]] bool showOr() const;
  [[nodiscard]] bool showCodeCard() const;
  // The head card's title: short date, ", " and the event name.
  [[nodiscard]] std::string headTitle() const;
  // The numeric keyboard suits a character list that is a number.
  [[nodiscard]] static bool numericKeyboard(const std::string& charList);

  // "Weiter ohne Anmeldung": the voting list, with the valid account if any.
  Task<void> continueWithoutLogin();
  // "Zurück".
  void back();
};

}  // namespace vorlix
