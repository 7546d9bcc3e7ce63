/*
 * Builds the yes/no question for moving a voting to its next status and shows it. "idle", "open"
 * and "closed" each get their own title and text naming the voting; any other status gets no
 * question, and the box then answers false without showing anything.
 */
#include "ui/admin/voting_change_status.h"

#include <string>

namespace vorlix {

std::optional<OkCancelDialog> votingStatusQuestion(const Voting& voting) {
  // The title is wrapped in German quotation marks.
  const std::string name = "„" + voting.title + "“";
  OkCancelDialog dialog;
  dialog.okLabel = "Ja";
  dialog.cancelLabel = "Nein";
  if (voting.status == "idle") {
    dialog.title = "Abstimmung starten";
    dialog.message = "Soll die Abstimmung " + name +
                     " gestartet werden? Ihr neuer Status ist „aktiv“.\n\n"
                     "Die Abstimmung kann nach dem Start nicht mehr verändert werden.";
  } else if (voting.status == "open") {
    dialog.title = "Abstimmung beenden";
    dialog.message = "Soll die Abstimmung " + name +
                     " beendet werden? Ihr neuer Status ist „beendet“.\n\n"
                     "Danach kann nicht mehr abgestimmt werden.";
  } else if (voting.status == "closed") {
    dialog.title = "Abstimmung auszählen";
    dialog.message =
        "Soll die Abstimmung " + name + " ausgezählt werden? Ihr neuer Status ist „ausgezählt“.";
  } else {
    return std::nullopt;
  }
  return dialog;
}

Task<bool> changeVotingStatusBox(Window& window, const Voting& voting) {
  std::optional<OkCancelDialog> question = votingStatusQuestion(voting);
  // The window is not touched, and the task is already finished.
  if (!question) return readyTask(false);
  return window.showOkCancel(std::move(*question));
}

}  // namespace vorlix
