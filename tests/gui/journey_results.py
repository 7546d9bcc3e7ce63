"""The results journey: with the local server and its demo data, create a
wallet, connect, go to "abstimmen", pick the group "Demo-Verein" and its
event "Jahresabschluss", go on without an account, and read the results of
the counted consensus and yes/no votings under "Beendete Abstimmungen"."""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from dogtail import rawinput  # noqa: E402
from vorlix_gui import Client, start_local_server, stop_all  # noqa: E402

NAME = "Emil Beispiel"
PASSWORD = "sehr geheim"
CONSENSUS = "Konsensierung (3 Punkte) – ausgezählt"
YES_NO = "Ja-Nein Abstimmung – ausgezählt"


def check_figure_is_text(client, name):
    """A result figure is read as text: no tab stop, and not announced as
    unavailable."""
    figure = client.find(name, "label")
    if figure.focusable:
        raise AssertionError("the figure %r takes the focus" % name)
    if not figure.sensitive:
        raise AssertionError("the figure %r is announced as unavailable" % name)


def scroll_down(times=10):
    """Turns the mouse wheel over the middle of the window."""
    for _ in range(times):
        rawinput.click(640, 400, button=5)
        time.sleep(0.1)
    time.sleep(0.5)


def scroll_up(times=20):
    for _ in range(times):
        rawinput.click(640, 400, button=4)
        time.sleep(0.1)
    time.sleep(0.5)


def check_chart(client, description):
    """A bar chart whose counts screen readers hear."""
    deadline = time.time() + 15
    while not client.app.findChildren(
            lambda node: node.roleName == "chart" and node.description == description
            and node.showing):
        if time.time() > deadline:
            client.shot("missing-chart")
            raise AssertionError("no chart described as %r" % description)
        time.sleep(0.3)


def read_consensus_result(client):
    client.wait_for_text("Zusammenfassung der Auswertung", timeout=30)
    client.wait_for_text("Abgegebene Stimmzettel: 11")
    client.wait_for_text("Ungültige Stimmzettel: 0")
    # The first option's mean, on a yellow button; the option with
    # abstentions only shows a dash.
    check_figure_is_text(client, "Widerstand-Punkte: 0,75")
    check_chart(client, "0: 4, 1: 2, 2: 2, ENTHALTUNG: 3")
    # Each column of the chart reads its value with its count.
    check_figure_is_text(client, "ENTHALTUNG: 3")
    client.shot("result-consensus")
    scroll_down(5)
    client.wait_for_text("Mehr Infos: https://example.org/sommerfest")
    scroll_down()
    check_figure_is_text(client, "Widerstand-Punkte: –")
    client.wait_for_text("Enthaltungen: 11")
    client.shot("result-consensus-end")

    # "Details" opens the voting's description and comes back.
    scroll_up()
    details = client.find("Details", "push button")
    details.grabFocus()
    rawinput.pressKey("Return")
    client.gone("Zusammenfassung der Auswertung")
    time.sleep(1)
    client.shot("result-details")
    client.press("Zurück")
    client.wait_for_text("Zusammenfassung der Auswertung")


def read_yes_no_result(client):
    client.wait_for_text("Zusammenfassung der Auswertung", timeout=30)
    # 5 yes and 5 no: a tie, shown as no.
    check_figure_is_text(client, "Zustimmung: NEIN")
    check_chart(client, "Ja: 5, NEIN: 5, ENTHALTUNG: 1")
    check_figure_is_text(client, "NEIN: 5")
    client.shot("result-yes-no")


def main():
    server, info = start_local_server("--demo")
    client = None
    try:
        client = Client.for_local_server(info)
        client.start_connected(info["serverName"], NAME, PASSWORD)
        client.leave_registration()

        # Events of the group, then the event, entered without an account.
        client.open_browser("Demo-Verein")
        row = client.find("Jahresabschluss", "list item", timeout=30)
        client.shot("events")
        client.check_screen("browser-events")
        row.click()
        # Below the fold of the code screen: pressed through its action.
        client.find("Weiter ohne Anmeldung (Abstimmen nicht möglich)",
                    "push button").doActionNamed("click")

        client.wait_for_text("Beendete Abstimmungen", timeout=30)
        client.shot("voting-list")
        client.check_screen("voting-list-ended")
        client.open_voting(CONSENSUS)
        read_consensus_result(client)
        client.press("Zurück")

        client.wait_for_text("Beendete Abstimmungen", timeout=30)
        client.open_voting(YES_NO)
        read_yes_no_result(client)
        client.press("Zurück")
        client.wait_for_text("Beendete Abstimmungen", timeout=30)
    finally:
        stop_all(client, server)
    print("journey results: passed")


if __name__ == "__main__":
    main()
