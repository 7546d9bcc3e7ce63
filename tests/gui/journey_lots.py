"""The participation-code journey: with the local server and its demo data,
the demo's administrator opens "Mitgliederversammlung", its code screen,
generates codes (a letter typed into the count puts the count back), copies
them, opens the list, filters it down to one code and invalidates that one.
Then the event without participation codes refuses a generation, and its
message shows on the generation screen; an import of the other event's copy
says on the code screen why nothing was taken."""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from dogtail import rawinput  # noqa: E402
from vorlix_gui import Client, start_local_server, stop_all  # noqa: E402

NAME = "Jördis Verwalterin"
PASSWORD = "sehr geheim"
EVENT = "Mitgliederversammlung"
PAPER_EVENT = "Vorstandswahl"
COUNT = 25


def wait_until(client, what, check, timeout=20):
    deadline = time.time() + timeout
    while not check():
        if time.time() > deadline:
            client.shot("missing")
            raise AssertionError(what)
        time.sleep(0.3)


def code_cells(client):
    """The code texts of the list's rows in view (the first cell of each)."""
    table = client.find("Teilnahmecodes", "table")
    cells = [child for child in table.children if child.roleName == "table cell"]
    return [cell for cell in cells[0::2]]


def open_codes(client, event):
    """From the administered-event list: the event's overview, then its code screen."""
    client.find(event, "list item", timeout=30).click()
    client.wait_for_text("am Server erzeugt: ", timeout=30)
    client.press("Codes verwalten")
    client.wait_for_text("Gespeicherte Codes:", timeout=30)


def generate(client, count_text):
    client.press("Codes erzeugen")
    client.wait_for_text("Erstellte Codes: ", timeout=30)
    field = client.find("Anzahl", "text")
    client.type_into(field, "12")
    # A letter puts the previous count back.
    client.type_into(field, "12a")
    wait_until(client, "count not put back", lambda: client.find("Anzahl", "text").text == "12")
    client.type_into(field, count_text, enter=True)


def main():
    server, info = start_local_server("--demo")
    demo = info["demo"]
    client = None
    try:
        client = Client.for_local_server(info)
        client.start_connected(info["serverName"], NAME, PASSWORD)
        client.register_by_hand(demo["admin"])
        client.open_administration()

        # The code overview of an event whose store is still empty.
        open_codes(client, EVENT)
        client.wait_for_text("Gespeicherte Codes: 0")
        client.find("Codes importieren", "push button")
        client.shot("lots-empty")
        client.check_screen("lots-empty")

        # Generation: back on the overview with the codes stored.
        client.press("Codes erzeugen")
        client.wait_for_text("Erstellte Codes: ", timeout=30)
        client.shot("lots-reg")
        client.check_screen("lots-reg")
        client.press("Zurück")
        generate(client, str(COUNT))
        client.wait_for_text("Gespeicherte Codes: %d" % COUNT, timeout=30)
        client.wait_for_text("Verfügbare Codes: %d" % COUNT)
        client.wait_for_text("Erzeugte Codes: ", timeout=30)
        client.press("Codes kopieren")
        client.wait_for_text("Codes wurden in das Clipboard kopiert")
        client.shot("lots")
        client.check_screen("lots")

        # The list: filter down to one code and invalidate it.
        client.press("Codes bearbeiten")
        client.wait_for_text("Erzeugte Codes: ", timeout=30)
        wait_until(client, "no rows", lambda: len(code_cells(client)) >= 5)
        client.shot("lots-list")
        client.check_screen("lots-list")
        code = code_cells(client)[3].name
        client.type_into(client.find("Suche nach Teilnahmecode", "text"), code)
        wait_until(client, "not filtered to one code", lambda: len(code_cells(client)) == 1)
        if code_cells(client)[0].name != code:
            raise AssertionError("filtered to %r, not %r" % (code_cells(client)[0].name, code))
        code_cells(client)[0].click()
        time.sleep(0.5)
        client.choose_in_combo("Status", "gelöscht")
        wait_until(client, "code not invalidated",
                   lambda: client.find("Status", "combo box").sensitive is False)
        client.shot("lots-list-invalidated")
        client.press("Zurück")
        client.wait_for_text("Verfügbare Codes: %d" % (COUNT - 1), timeout=30)
        client.press("Zurück")
        client.wait_for_text("lokal gespeichert: %d" % COUNT, timeout=30)
        client.press("Zurück")

        # An event that takes part on paper refuses codes: said on the
        # generation screen, which stays open.
        open_codes(client, PAPER_EVENT)
        generate(client, "5")
        client.wait_for_text("Veranstaltung vergibt keine Teilnahmecodes", timeout=30)
        client.shot("lots-reg-refused")
        client.check_screen("lots-reg-refused")
        client.find("Anzahl", "text")
        client.press("Zurück")

        # The other event's copy is not taken here, and the screen says why.
        client.wait_for_text("Gespeicherte Codes: 0", timeout=30)
        client.press("Codes importieren")
        client.shot("import-menu")
        # The menu's first entry by the keyboard: "Aus dem Clipboard".
        rawinput.pressKey("Down")
        time.sleep(0.3)
        rawinput.pressKey("Return")
        client.wait_for_text("einer anderen Veranstaltung", timeout=30)
        client.wait_for_text("Gespeicherte Codes: 0")
        client.shot("lots-import-refused")
        client.check_screen("lots-import-refused")
    finally:
        stop_all(client, server)
    print("journey lots: passed")


if __name__ == "__main__":
    main()
