"""The identity-verification journey: with the local server and its demo
data, create a wallet, connect, start the identity verification, log in
inside the login window (a real web view, typed into by keyboard), confirm
the registration there, and see the identity-created card."""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from dogtail import rawinput  # noqa: E402
from vorlix_gui import Client, assert_not_logged, start_local_server, stop_all  # noqa: E402

NAME = "Dora Beispiel"
PASSWORD = "sehr geheim"


def fill_field(x, y, text, enter=False):
    """Clicks into the page's field at that place and types the text."""
    rawinput.click(x, y)
    time.sleep(0.3)
    rawinput.typeText(text)
    time.sleep(0.3)
    if enter:
        rawinput.pressKey("Return")
        time.sleep(0.5)


def main():
    server, info = start_local_server("--demo")
    login = info["demo"]["keyManagerLogins"][0]
    client = None
    try:
        client = Client.for_local_server(info)
        client.start_connected(info["serverName"], NAME, PASSWORD)

        client.press("Identitätsprüfung starten")
        client.wait_for_text("Für die Identitätsprüfung muss ein neues Fenster", timeout=30)
        client.shot("open-window")
        client.check_screen("open-login-window")
        client.press("Fenster öffnen")
        # The login page on the other host: user name, password, Return.
        time.sleep(4)
        client.shot("login-page")
        # The fields of the login page, as the window lays it out at the top
        # left of the virtual display.
        fill_field(519, 149, login["username"])
        fill_field(519, 213, login["password"], enter=True)
        client.shot("logged-in")

        # After the login the window closes and the confirmation page of the
        # key manager's own host is offered.
        client.wait_for_text("Für die Identitätsprüfung muss ein neues Fenster", timeout=30)
        client.press("Fenster öffnen")
        time.sleep(4)
        client.shot("confirm-page")
        # "Registrierung bestätigen" below the question.
        rawinput.pressKey("Tab")
        time.sleep(0.3)
        rawinput.pressKey("Return")

        client.wait_for_text("Deine Identität wurde erfolgreich überprüft", timeout=60)
        client.shot("identity-created")
        client.press("OK, verstanden")
        client.wait_for_text("Verbunden", timeout=30)
        client.gone("Registrierung erforderlich", timeout=5)
        client.check_screen("home-verified")
    finally:
        stop_all(client, server)
    assert_not_logged(login["password"], "the key-manager password")
    print("journey keymanager: passed")


if __name__ == "__main__":
    main()
