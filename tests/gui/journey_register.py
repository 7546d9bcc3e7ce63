"""The registration journey: with the local server and its demo data,
create a wallet, connect to the local server, register by hand with a demo
participant id and verification code, and see the home screen connected
without a registration card."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vorlix_gui import Client, assert_not_logged, start_local_server, stop_all  # noqa: E402

NAME = "Carla Beispiel"
PASSWORD = "sehr geheim"


def main():
    server, info = start_local_server("--demo")
    participant = info["demo"]["participants"][0]
    client = None
    try:
        client = Client.for_local_server(info)
        client.start_connected(info["serverName"], NAME, PASSWORD)

        # The registration screen follows the connection.
        client.wait_for_text("Wenn Du bereits verifiziert wurdest", timeout=30)
        participant_id = client.find("Teilnehmerkennung", "text")
        code = client.find("Verifizierungscode", "password text")
        weiter = client.find("weiter", "push button")
        if weiter.sensitive:
            raise AssertionError("'weiter' is enabled with empty fields")
        client.type_into(participant_id, participant["participantId"])
        client.type_into(code, participant["verificationCode"])
        client.shot("registration-filled")
        if not weiter.sensitive:
            raise AssertionError("'weiter' stays disabled with both fields filled")
        # Enter in the last field submits like the button.
        client.type_into(code, participant["verificationCode"], enter=True)

        client.wait_for_text("Deine Identität wurde erfolgreich überprüft", timeout=30)
        client.shot("identity-created")
        client.check_screen("identity-created")
        client.press("OK, verstanden")

        client.wait_for_text("Verbunden", timeout=30)
        client.wait_for_text("Server: " + info["serverName"])
        client.find("Neue Teilnahmecodes", "label")
        for card in ("Registrierung erforderlich", "Wiederholung der Registrierung erforderlich"):
            client.gone(card, timeout=2)
        client.shot("home-registered")
        client.check_screen("home-registered")
    finally:
        stop_all(client, server)
    assert_not_logged(participant["verificationCode"], "the verification code")
    print("journey register: passed")


if __name__ == "__main__":
    main()
