"""The voting journey: with the local server and its demo data, register by
hand, redeem a participation code of "Mitgliederversammlung" on the code
screen, open its voting list and vote: consensus-10 (whose options have
UUIDs for ids) through the vote pop-up with the keyboard alone, yes/no with
the answer buttons, multiple choice up to its limit. Each sent ballot shows
the green check in the list; the consensus ballot is read back from the
server's database with its whole option ids."""

import json
import os
import sqlite3
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from dogtail import rawinput  # noqa: E402
from vorlix_gui import Client, assert_not_logged, start_local_server, stop_all  # noqa: E402

NAME = "Vera Beispiel"
PASSWORD = "sehr geheim"
EVENT = "Mitgliederversammlung"


def key(name, times=1):
    for _ in range(times):
        rawinput.pressKey(name)
        time.sleep(0.25)


def activate(client, name, role=None):
    """Focuses the widget and presses Space: the keyboard alone, also for a
    widget scrolled out of view."""
    # GTK calls the content of a scrolled ballot not showing: looked up
    # among all objects of the open screen.
    found = client.app.findChildren(
        lambda node: node.name == name and (role is None or node.roleName == role)
        and node.sensitive, showingOnly=False)
    if not found:
        client.find(name, role)  # waits, and fails with a screenshot
    (found[0] if found else client.find(name, role)).grabFocus()
    time.sleep(0.2)
    key("space")
    time.sleep(0.3)


def voted_icons(client, expected, timeout=15):
    """The green checks of the voting list. GTK calls a list row's content
    not showing once the list is scrolled (the focus came back to the row
    that opened the ballot), so they are looked up among all objects."""
    deadline = time.time() + timeout
    while True:
        found = client.app.findChildren(
            lambda node: node.name == "abgestimmt" and node.roleName == "icon", showingOnly=False)
        if len(found) >= expected or time.time() > deadline:
            return found
        time.sleep(0.3)


def activate_target(client, name, role):
    found = client.app.findChildren(
        lambda node: node.name == name and node.roleName == role, showingOnly=False)
    return found[0] if found else None


def stored_ballots(voting_type, event_id):
    """The ballots the local server stored for the open voting of that type:
    lists of (option id, vote), with the voting's option ids."""
    db = sqlite3.connect(os.path.join(os.environ["VORLIX_GUI_WORK"], "devserver",
                                      "vorlix-devserver.sqlite"))
    try:
        voting_id, options = db.execute(
            "SELECT id, options FROM votings WHERE type = ? AND status = 'open'"
            " AND event_id = ?", (voting_type, event_id)).fetchone()
        rows = db.execute("SELECT votes FROM ballots WHERE voting_id = ?",
                          (str(voting_id),)).fetchall()
    finally:
        db.close()
    ids = [option["id"] for option in json.loads(options)]
    return [[(v["id"], v["vote"]) for v in json.loads(row[0])] for row in rows], ids


def main():
    server, info = start_local_server("--demo")
    participant = info["demo"]["participants"][0]
    event = next(e for e in info["demo"]["events"] if e["name"] == EVENT)
    code = event["lotCodes"][0]
    client = None
    try:
        client = Client.for_local_server(info)
        client.start_connected(info["serverName"], NAME, PASSWORD)
        client.register_by_hand(participant)

        # The event account: a participation code redeemed on the code screen.
        client.open_browser("Demo-Verein")
        client.find(EVENT, "list item", timeout=30).click()
        client.wait_for_text("Bitte gebe Deinen Teilnahmecode ein")
        client.check_screen("code")
        entry = client.find("Teilnahmecode", "text")
        entry.grabFocus()
        rawinput.typeText(code.replace("-", ""))
        time.sleep(0.5)
        client.press("Anmelden")
        client.wait_for_text("Aktive Abstimmungen", timeout=30)
        client.shot("voting-list")
        client.check_screen("voting-list")

        # Consensus-10 with the keyboard alone.
        client.open_voting("Konsensierung (10 Punkte) – aktiv")
        client.wait_for_text("Deine Widerstand-Punkte")
        client.check_screen("ballot-consensus")
        opener = client.find("Neue Vereinsfahne: Widerstandspunkte ?, Auswahl öffnen")
        opener.grabFocus()
        key("Return")
        client.wait_for_text("Widerstandspunkte")
        client.shot("popup")
        client.check_screen("consensus-popup")
        # The focus starts on ENTHALTUNG; Tab walks 0, 1, 2, 3.
        key("Tab", 4)
        key("Return")
        client.find("Neue Vereinsfahne: Widerstandspunkte 3, Auswahl öffnen")
        # Escape closes the pop-up without an answer; the focus comes back.
        key("Tab")
        client.find("Sommerfest: Widerstandspunkte ?, Auswahl öffnen").grabFocus()
        key("Return")
        client.wait_for_text("Widerstandspunkte")
        key("Escape")
        client.find("Sommerfest: Widerstandspunkte ?, Auswahl öffnen")
        # The embedded buttons take the focus and Space.
        client.find("Sommerfest: 7 Widerstandspunkte").grabFocus()
        key("space")
        client.find("Sommerfest: Widerstandspunkte 7, Auswahl öffnen")
        client.find("Beitragserhöhung: Widerstandspunkte ?, Auswahl öffnen").grabFocus()
        key("Return")
        client.wait_for_text("Widerstandspunkte")
        key("Return")  # ENTHALTUNG
        client.find("Beitragserhöhung: Widerstandspunkte /, Auswahl öffnen")
        client.shot("consensus-filled")
        client.find("Abstimmen (3 von 3)").grabFocus()
        key("Return")
        client.wait_for_text("Aktive Abstimmungen", timeout=30)
        if not voted_icons(client, 1):
            raise AssertionError("no green check after the consensus ballot")
        client.shot("consensus-voted")
        client.check_screen("voting-list-voted")
        ballots, ids = stored_ballots("consensus-10", event["id"])
        if any(len(i) != 36 for i in ids):
            raise AssertionError("the demo's consensus-10 options have no UUIDs: %r" % ids)
        expected = [[(ids[0], 3), (ids[1], 7), (ids[2], -100)]]
        if ballots != expected:
            raise AssertionError("stored %r, expected %r" % (ballots, expected))

        # Yes/no with the answer buttons.
        client.open_voting("Ja-Nein Abstimmung – aktiv")
        client.wait_for_text("Deine Zustimmung")
        client.check_screen("ballot-yes-no")
        activate(client, "Neue Vereinsfahne: Ja")
        activate(client, "Sommerfest: NEIN")
        activate(client, "Beitragserhöhung: Enthaltung")
        client.find("Sommerfest: Deine Zustimmung NEIN")
        client.shot("yes-no-filled")
        activate(client, "Abstimmen (3 von 3)")
        client.wait_for_text("Aktive Abstimmungen", timeout=30)

        # Multiple choice: the third tick is refused with the notice.
        client.open_voting("Multiple Choice (2) – aktiv")
        client.wait_for_text("Deine Auswahl (max: 2)")
        client.check_screen("ballot-multiple-choice")
        activate(client, "Mira", "check box")
        activate(client, "Jonas", "check box")
        activate(client, "Lea", "check box")
        client.wait_for_text("Anzahl der Optionen überschritten", timeout=10)
        client.shot("multiple-choice-limit")
        client.check_screen("limit-dialog")
        client.press("ok")
        if not activate_target(client, "Lea", "check box") or \
                activate_target(client, "Lea", "check box").checked:
            raise AssertionError("the refused option stays ticked")
        activate(client, "Abstimmen (2 von 2)")
        client.wait_for_text("Aktive Abstimmungen", timeout=30)
        time.sleep(0.5)
        voted = voted_icons(client, 3)
        if len(voted) != 3:
            raise AssertionError("expected 3 answered votings, found %d" % len(voted))
        client.shot("three-voted")
    finally:
        stop_all(client, server)
    assert_not_logged(code, "the participation code")
    print("journey vote: passed")


if __name__ == "__main__":
    main()
