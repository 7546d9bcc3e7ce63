"""The voting-editor journey: with the local server and its demo data,
register by hand as the demo's administrator and redeem a participation
code of "Mitgliederversammlung" with the same keychain. In the event's
overview the administrator creates a yes/no voting in the voting editor and
starts it there; as a participant of the event the same person votes in it;
back in the editor the voting is ended and counted and its result read.
Then a save that the server refuses (the voting was started meanwhile)
shows its message on the voting editor, and leaving asks before the change
is dropped."""

import os
import sqlite3
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from dogtail import rawinput  # noqa: E402
from vorlix_gui import Client, assert_not_logged, start_local_server, stop_all  # noqa: E402

NAME = "Jördis Verwalterin"
PASSWORD = "sehr geheim"
EVENT = "Mitgliederversammlung"
TITLE = "Neue Vereinsfahne für 2027 – Ölmühle"
OPTION = "Fahne mit Wappen"
SECOND = "Zweite Abstimmung über den Vereinsbus"


def server_db():
    return sqlite3.connect(os.path.join(os.environ["VORLIX_GUI_WORK"], "devserver",
                                        "vorlix-devserver.sqlite"), timeout=10)


def on_screen(node):
    x, y = node.position
    return 0 <= y <= 700


def activate(node):
    """Focus and Space: the keyboard alone, wherever the control is."""
    node.grabFocus()
    time.sleep(0.3)
    rawinput.pressKey("space")
    time.sleep(0.5)


def reach(client, name, role, down=True, tries=25, need_screen=True):
    """The widget of that name, scrolled into the window with the mouse
    wheel over the page's margin as a person would (down, or up)."""
    for _ in range(tries):
        found = client.app.findChildren(
            lambda node: node.name == name and node.roleName == role and node.showing)
        if found and (not need_screen or on_screen(found[0])):
            return found[0]
        if found:
            print("reach: %r at %r" % (name, found[0].position), flush=True)
            down = found[0].position[1] > 60
        for _ in range(2):
            rawinput.click(1240, 450, button=5 if down else 4)
            time.sleep(0.05)
        time.sleep(0.4)
    client.shot("unreachable")
    raise AssertionError("not reached: %r (%s)" % (name, role))


def saved(title):
    db = server_db()
    try:
        return db.execute("SELECT COUNT(*) FROM votings WHERE title = ?", (title,)).fetchone()[0]
    finally:
        db.close()


def type_text(client, entry, text):
    entry.grabFocus()
    time.sleep(0.2)
    rawinput.typeText(text)
    time.sleep(0.5)


def answer(client, question, button="Ja"):
    client.wait_for_text(question, timeout=20)
    client.press(button)


def open_overview(client):
    client.press("organisieren")
    client.wait_for_text("Veranstaltungen (Demo-Verein)", timeout=30)
    client.find(EVENT, "list item", timeout=30).click()
    client.wait_for_text("am Server erzeugt: ", timeout=30)


def open_row(node):
    """A list row opened with the keyboard: focus and Space."""
    activate(node)


def open_voting_editor(client, title):
    time.sleep(2)  # back on the overview
    open_row(reach(client, title, "list item", need_screen=False))
    client.wait_for_text("Status", timeout=30)


def fill_new_voting(client, title, option):
    activate(reach(client, "Neue Abstimmung", "push button", down=False, need_screen=False))
    client.find("Überschrift", "text", timeout=20)
    type_text(client, client.find("Überschrift", "text"), title)
    type_text(client, client.find("Zusatzinfo", "text"), "Bitte bis Freitag abstimmen.")
    client.choose_in_combo("Art der Abstimmung", "Ja-Nein Abstimmung")
    activate(client.find("Position hinzufügen", "push button"))
    # The new box scrolls into view and its title field takes the focus.
    time.sleep(1.5)
    rawinput.typeText(option)
    time.sleep(0.5)
    activate(client.find("Position 1 übernehmen", "push button"))
    time.sleep(0.5)
    client.find(option + " bearbeiten", "push button")


def main():
    server, info = start_local_server("--demo")
    demo = info["demo"]
    event = next(e for e in demo["events"] if e["name"] == EVENT)
    code = event["lotCodes"][1]
    client = None
    try:
        client = Client.for_local_server(info)
        client.start_connected(info["serverName"], NAME, PASSWORD)
        client.register_by_hand(demo["admin"])

        # The event account for voting later: a code of the event redeemed.
        client.open_browser("Demo-Verein")
        client.find(EVENT, "list item", timeout=30).click()
        client.wait_for_text("Bitte gebe Deinen Teilnahmecode ein")
        type_text(client, client.find("Teilnahmecode", "text"), code.replace("-", ""))
        client.press("Anmelden")
        client.wait_for_text("Aktive Abstimmungen", timeout=30)
        client.press("Zurück")
        client.press("Zurück")
        client.wait_for_text("Verbunden", timeout=30)

        # The moderator tools, the overview, a new voting.
        client.find("Menü", "toggle button").click()
        time.sleep(0.5)
        client.find("Moderator", "check menu item").click()
        time.sleep(0.5)
        open_overview(client)
        fill_new_voting(client, TITLE, OPTION)
        client.wait_for_text("Automatisch starten")
        client.find("Automatisch beenden", "combo box")
        client.shot("new-voting-filled")
        client.check_screen("new-voting-filled")
        # The check walks back to the top; the button is at the bottom.
        activate(reach(client, "Abstimmung einrichten", "push button", need_screen=False))
        # Back on the overview, which lists the new voting.
        time.sleep(2)  # back on the overview
        reach(client, TITLE, "list item", need_screen=False)

        # Opened again it is read-only: started from its status button.
        open_voting_editor(client, TITLE)
        client.find("Bearbeiten", "push button")
        client.shot("voting-read-only")
        client.check_screen("voting-read-only")
        activate(reach(client, "Abstimmung starten", "push button", down=False,
                       need_screen=False))
        answer(client, "Die Abstimmung kann nach dem Start nicht mehr verändert werden.")
        client.find("Abstimmung beenden", "push button", timeout=30)
        client.wait_for_text("aktiv")
        client.shot("voting-started")
        client.press("Zurück")
        time.sleep(2)  # back on the overview
        client.press("Zurück")
        client.press("Zurück")
        client.wait_for_text("Verbunden", timeout=30)

        # As a participant: the new voting is active; vote yes.
        client.open_browser("Demo-Verein")
        client.find(EVENT, "list item", timeout=30).click()
        client.wait_for_text("Aktive Abstimmungen", timeout=30)
        voting = reach(client, TITLE, "list box", need_screen=False)
        open_row(voting.children[0] if voting.childCount else voting)
        client.wait_for_text("Deine Zustimmung", timeout=30)
        client.find(OPTION + ": Ja").grabFocus()
        time.sleep(0.2)
        rawinput.pressKey("space")
        time.sleep(0.5)
        client.shot("ballot-filled")
        client.find("Abstimmen (1 von 1)").grabFocus()
        rawinput.pressKey("Return")
        # Back on the voting list; the result below counts this ballot.
        time.sleep(3)
        client.press("Zurück")
        client.press("Zurück")
        client.wait_for_text("Verbunden", timeout=30)

        # End and count it in the editor, then read its result.
        open_overview(client)
        open_voting_editor(client, TITLE)
        activate(client.find("Abstimmung beenden", "push button"))
        answer(client, "Danach kann nicht mehr abgestimmt werden.")
        client.find("Abstimmung auszählen", "push button", timeout=30)
        activate(client.find("Abstimmung auszählen", "push button"))
        answer(client, "ausgezählt")
        client.find("Ergebnisse anzeigen", "push button", timeout=30)
        client.wait_for_text("ausgezählt")
        client.shot("voting-counted")
        activate(client.find("Ergebnisse anzeigen", "push button"))
        client.wait_for_text("Abgegebene Stimmzettel: 1", timeout=30)
        client.shot("voting-result")
        client.press("Zurück")
        client.press("Zurück")
        time.sleep(2)  # back on the overview
        reach(client, TITLE, "list item", need_screen=False)

        # A save the server refuses: the voting was started meanwhile.
        fill_new_voting(client, SECOND, "Kleinbus kaufen")
        client.press("Speichern")
        deadline = time.time() + 30
        while not saved(SECOND):
            if time.time() > deadline:
                raise AssertionError("the title-bar save did not reach the server")
            time.sleep(0.5)
        db = server_db()
        try:
            db.execute("UPDATE votings SET status = 'open' WHERE title = ?", (SECOND,))
            db.commit()
        finally:
            db.close()
        type_text(client, reach(client, "Überschrift", "text", down=False, need_screen=False),
                  " (neu)")
        client.press("Speichern")
        client.wait_for_text("Abstimmung kann nach dem Start nicht mehr geändert werden",
                             timeout=30)
        client.shot("voting-save-refused")
        # Still the editor; leaving asks before the change is dropped.
        client.find("Speichern", "push button")
        client.press("Zurück")
        answer(client, "Änderungen verwerfen?")
        time.sleep(2)  # back on the overview
        reach(client, SECOND, "list item", need_screen=False)
        client.shot("overview-after-refusal")
    finally:
        stop_all(client, server)
    assert_not_logged(code, "the participation code")
    print("journey voting_edit: passed")


if __name__ == "__main__":
    main()
