"""The events journey: with the local server and its demo data, create a
wallet, connect and register by hand, open "abstimmen", pick the group
"Demo-Verein", choose "Mitgliederversammlung", try a code of another event
(right check digits, unknown here) and see the server's rejection on the
code screen, type a demo participation code through the input mask, press
"Anmelden" and arrive at the event's voting list. At the end, with the
server gone, a refresh leaves the browser without groups and offers
"Erneut versuchen"."""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from dogtail import rawinput  # noqa: E402
from vorlix_gui import Client, assert_not_logged, start_local_server, stop_all  # noqa: E402

NAME = "Dora Beispiel"
PASSWORD = "sehr geheim"
EVENT = "Mitgliederversammlung"


def main():
    server, info = start_local_server("--demo")
    demo = info["demo"]
    event = next(e for e in demo["events"] if e["name"] == EVENT)
    code = event["lotCodes"][0]
    # Well formed, check digits right, but issued for another event.
    foreign = next(e for e in demo["events"] if e["name"] == "Frühjahrsfest")["lotCodes"][0]
    client = None
    try:
        client = Client.for_local_server(info)
        client.start_connected(info["serverName"], NAME, PASSWORD)
        client.register_by_hand(demo["participants"][0])

        client.open_browser()
        client.wait_for_text("In dieser Gruppe finden zur Zeit keine Veranstaltung statt.")
        client.shot("browser-no-group")
        client.check_screen("browser-no-group")
        client.choose_group("Demo-Verein")
        client.find(EVENT, "list item", timeout=30)
        client.gone("Frühjahrsfest", timeout=2)
        # The ended events come with "beendete".
        client.find("beendete", "check box").click()
        client.find("Frühjahrsfest", "list item")
        client.shot("browser-events")
        client.check_screen("browser-events")
        client.find("beendete", "check box").click()
        client.gone("Frühjahrsfest")
        client.find(EVENT, "list item").click()

        client.wait_for_text("Bitte gebe Deinen Teilnahmecode ein")
        entry = client.find("Teilnahmecode", "text")
        anmelden = client.find("Anmelden", "push button")
        if anmelden.sensitive:
            raise AssertionError("'Anmelden' is enabled without a code")
        client.check_screen("code")
        # A code the server does not know for this event: its reason shows
        # on the code screen, the person looks at, and the input stays.
        entry.grabFocus()
        rawinput.typeText(foreign.replace("-", ""))
        time.sleep(0.5)
        client.press("Anmelden")
        client.wait_for_text("[ERROR]: Teilnahmecode unbekannt", timeout=30)
        client.announced("[ERROR]: Teilnahmecode unbekannt")
        client.shot("code-rejected")
        client.check_screen("code-rejected")
        if entry.text != foreign:
            raise AssertionError("the rejected code was not kept: %r" % entry.text)
        entry.grabFocus()
        rawinput.keyCombo("<Control>a")
        rawinput.pressKey("BackSpace")
        time.sleep(0.5)

        # Typed without separators: the mask puts them in.
        entry.grabFocus()
        rawinput.typeText(code.replace("-", ""))
        time.sleep(0.5)
        if entry.text != code:
            raise AssertionError("the mask shows %r for %r" % (entry.text, code))
        client.shot("code-typed")
        if not anmelden.sensitive:
            raise AssertionError("'Anmelden' stays disabled with a valid code")
        client.press("Anmelden")

        # The voting list: its title is the event's name.
        client.gone("Bitte gebe Deinen Teilnahmecode ein", timeout=30)
        client.wait_for_text(EVENT)
        client.shot("voting-list")
        client.check_screen("voting-list")
        client.find("Zurück", "push button").click()
        time.sleep(1)
        # Back in the browser, the event now carries the check mark.
        client.wait_for_text("Veranstaltungsfilter:")
        row = client.find(EVENT, "list item")
        if "Zugang vorhanden" not in (row.description or ""):
            raise AssertionError("no check mark on the event: %r" % row.description)
        client.shot("browser-with-account")
        client.check_screen("browser-with-account")
        # Another group: its own events, many of them.
        client.choose_group("Stadtrat Beispielstadt")
        client.find("Ratssitzung 1", "list item", timeout=30)
        client.gone(EVENT, timeout=5)
        # Its long description is cut; the link opens it by keyboard.
        more = client.find("Show more", "push button")
        more.grabFocus()
        rawinput.pressKey("Return")
        client.find(" Show less", "push button")
        client.shot("browser-council")
        client.check_screen("browser-council")

        # The server goes away: a refresh finds no groups and says why, with
        # a way to try again that stays after the error panel has gone.
        server.terminate()
        server.wait(timeout=10)
        client.press("Aktualisieren")
        client.wait_for_text("Die Gruppen konnten nicht geladen werden", timeout=30)
        client.find("Erneut versuchen", "push button")
        client.shot("browser-groups-failed")
        client.check_screen("browser-groups-failed")
        client.press("Erneut versuchen")
        client.wait_for_text("Die Gruppen konnten nicht geladen werden", timeout=30)
        client.find("Erneut versuchen", "push button")
    finally:
        stop_all(client, server)
    assert_not_logged(code, "the participation code")
    assert_not_logged(foreign, "the rejected participation code")
    print("journey events: passed")


if __name__ == "__main__":
    main()
