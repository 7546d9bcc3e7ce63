"""The event editing journey: with the local server and its demo data, the
demo's administrator creates an event in two steps. The text editor takes
the name and a description written in the Markdown editor with one
formatting button; the settings editor first sends code rules the server
refuses, and its message shows on that screen; with the rules put right the
event is created and appears in the list."""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from dogtail import rawinput  # noqa: E402
from vorlix_gui import Client, start_local_server, stop_all  # noqa: E402

NAME = "Jördis Verwalterin"
PASSWORD = "sehr geheim"
EVENT = "Sommerfest am Mühlbach – 夏"
CODE_PANEL = "Einstellungen für Teilnahmecodes"
CODE_LENGTH = "Anzahl der Zeichen (" + CODE_PANEL + ")"


def main():
    server, info = start_local_server("--demo")
    demo = info["demo"]
    client = None
    try:
        client = Client.for_local_server(info)
        client.start_connected(info["serverName"], NAME, PASSWORD)
        client.register_by_hand(demo["admin"])
        client.open_administration()
        client.find("Mitgliederversammlung", "list item", timeout=30)

        # Step one: the text editor of a new event.
        client.press("Neue Veranstaltung")
        client.wait_for_text("Veranstaltung bearbeiten")
        client.type_into(client.find("Name", "text"), EVENT)
        client.type_into(client.find("Kurzbeschreibung", "text"), "Für alle Mitglieder")

        # The description in the Markdown editor: a heading put in front.
        client.press("Beschreibung bearbeiten")
        view = client.find("Beschreibung", "text")
        client.type_into(view, "Grillen und Musik")
        view.grabFocus()
        time.sleep(0.3)
        rawinput.keyCombo("<Control>Home")
        time.sleep(0.3)
        client.press("H2")
        deadline = time.time() + 10
        while client.find("Beschreibung", "text").text != "## Grillen und Musik":
            if time.time() > deadline:
                client.shot("markdown-missing")
                raise AssertionError("no heading: %r" % client.find("Beschreibung", "text").text)
            time.sleep(0.3)
        client.shot("markdown-editor")
        client.check_screen("markdown-editor")
        client.press("Speichern")
        client.press("Zurück")
        client.wait_for_text("Veranstaltung bearbeiten")
        client.shot("text-editor")
        client.check_screen("text-editor")

        # Step two: the settings editor in its place.
        client.press("Weiter")
        client.wait_for_text("Voraussichtliche Teilnehmerzahl")
        client.type_into(client.find("Voraussichtliche Teilnehmerzahl", "text"), "30")
        # The panel opens from the keyboard, as it does for a click.
        client.find(CODE_PANEL, "toggle button").grabFocus()
        time.sleep(0.3)
        rawinput.pressKey("Return")
        time.sleep(0.5)
        # Codes of two characters: the server refuses, this screen says why.
        client.shot("settings-panel-open")
        client.check_screen("settings-panel-open")
        client.type_into(client.find(CODE_LENGTH, "text"), "2")
        client.shot("settings-code-typed")
        client.press("Veranstaltung erzeugen")
        client.wait_for_text("lot_code_rules", timeout=30)
        client.find("Veranstaltung erzeugen", "push button")
        client.find(CODE_LENGTH, "text", timeout=2)  # the panel stays open
        client.shot("settings-refused")

        client.type_into(client.find(CODE_LENGTH, "text"), "24")
        client.press("Veranstaltung erzeugen")
        # Listed last, below the events of the demo: the wheel brings it in.
        client.wait_for_text("Veranstaltungen (Demo-Verein)", timeout=30)
        time.sleep(1)
        for _ in range(12):
            rawinput.click(1240, 450, button=5)
            time.sleep(0.1)
        client.find(EVENT, "list item", timeout=30)
        client.gone("Veranstaltung erzeugen", timeout=10)
        client.shot("event-listed")
    finally:
        stop_all(client, server)
    print("journey event_edit: passed")


if __name__ == "__main__":
    main()
