"""The administration journey: with the local server and its demo data,
create a wallet, connect and register by hand as the demo's administrator,
switch on the moderator tools, open "organisieren", pick the group, open
"Mitgliederversammlung" and find its four cards; then the server goes away
and the overview's refresh shows why nothing new came."""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from dogtail import rawinput  # noqa: E402
from vorlix_gui import Client, start_local_server, stop_all  # noqa: E402

NAME = "Jördis Verwalterin"
PASSWORD = "sehr geheim"
EVENT = "Mitgliederversammlung"
GROUP_CARD = "Wähle die gewünschte Gruppe"


def assert_drawn(node):
    """A button that shows must show its icon or text, not an empty frame."""
    if node.size[0] < 16 or node.size[1] < 16:
        raise AssertionError("%r is drawn empty: %r" % (node.name, node.size))


def voting_rows(client):
    """The voting rows in the list's order."""
    return client.find("Abstimmungen", "list box").children


def voting_titles(client):
    return [row.name for row in voting_rows(client)]


def main():
    server, info = start_local_server("--demo")
    demo = info["demo"]
    client = None
    try:
        client = Client.for_local_server(info)
        client.start_connected(info["serverName"], NAME, PASSWORD)
        client.register_by_hand(demo["admin"])

        # The administration card shows with the moderator tools on.
        client.open_administration()
        client.find(EVENT, "list item", timeout=30)
        assert_drawn(client.find("Neue Veranstaltung", "push button"))
        client.shot("admin-list")
        client.check_screen("admin-list")

        # Another group and back: each asks the server again.
        client.choose_in_combo(GROUP_CARD, "Stadtrat Beispielstadt")
        client.find("Ratssitzung 1", "list item", timeout=30)
        client.gone(EVENT, timeout=5)
        client.choose_in_combo(GROUP_CARD, "Demo-Verein")
        client.find(EVENT, "list item", timeout=30).click()

        # The overview: the four cards and the votings.
        client.wait_for_text("Teilnahmecodes", timeout=30)
        client.wait_for_text("Interne Einladungen")
        client.wait_for_text("Abstimmungen")
        client.wait_for_text("am Server erzeugt: ", timeout=30)
        client.wait_for_text("lokal gespeichert: 0")
        client.wait_for_text("vorgemerkt: 0")
        client.find("Codes verwalten", "push button")
        client.find("Veranstaltung bearbeiten", "push button")
        assert_drawn(client.find("Neue Abstimmung", "push button"))
        client.wait_for_text("Status: aktiv")
        client.shot("admin-event")
        client.check_screen("admin-event")

        # Alt+Down moves the focused voting one place down.
        first, second = voting_titles(client)[:2]
        voting_rows(client)[0].grabFocus()
        time.sleep(0.5)
        rawinput.keyCombo("<Alt>Down")
        deadline = time.time() + 20
        while voting_titles(client)[:2] != [second, first]:
            if time.time() > deadline:
                client.shot("reorder-missing")
                raise AssertionError("not moved: %r" % voting_titles(client)[:3])
            time.sleep(0.5)

        # The server is gone: the refresh says so on this screen.
        server.terminate()
        server.wait(timeout=10)
        client.press("Aktualisieren")
        client.wait_for_text("[ERROR]", timeout=30)
        client.shot("admin-event-error")
        client.check_screen("admin-event-error")
        # Still the overview, with what it showed before.
        client.find("Codes verwalten", "push button")
    finally:
        stop_all(client, server)
    print("journey admin: passed")


if __name__ == "__main__":
    main()
