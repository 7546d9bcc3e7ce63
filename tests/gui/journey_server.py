"""The server journey: with the local server as the directory service,
create a wallet, pick the local server on the server screen that follows,
leave the registration screen, and see the home screen connected."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vorlix_gui import Client, start_local_server, stop_all  # noqa: E402

NAME = "Bea Beispiel"
PASSWORD = "sehr geheim"


def main():
    server, info = start_local_server()
    client = None
    try:
        client = Client.for_local_server(info)
        client.wait_for_text("Willkommen bei Vorlix")
        client.create_wallet(NAME, PASSWORD)

        # The server screen lists the directory's entry: the local server.
        client.connect_from_directory(info["serverName"], shot="server-list")

        # Without a registration yet the registration screen follows; left
        # without registering, the home screen comes back, connected.
        client.wait_for_text("Wenn Du bereits verifiziert wurdest", timeout=30)
        client.press("Zurück")
        client.wait_for_text("Verbunden", timeout=30)
        client.wait_for_text("Server: " + info["serverName"])
        client.find("Registrierung erforderlich", "label")
        client.shot("home-connected")
    finally:
        stop_all(client, server)
    print("journey server: passed")


if __name__ == "__main__":
    main()
