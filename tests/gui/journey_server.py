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
        # The server screen lists the directory's entry: the local server.
        client.start_connected(info["serverName"], NAME, PASSWORD, shot="server-list")

        # Without a registration yet the registration screen follows; left
        # without registering, the home screen comes back, connected.
        client.leave_registration()
        client.wait_for_text("Server: " + info["serverName"])
        client.find("Registrierung erforderlich", "label")
        client.shot("home-connected")
        client.check_screen("home-connected")
    finally:
        stop_all(client, server)
    print("journey server: passed")


if __name__ == "__main__":
    main()
