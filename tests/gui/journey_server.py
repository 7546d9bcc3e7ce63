"""The server journey: with the local server as the directory service,
create a wallet, pick the local server on the server screen that follows,
leave the registration screen, and see the home screen connected."""

import json
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vorlix_gui import WORK, Client  # noqa: E402

NAME = "Bea Beispiel"
PASSWORD = "sehr geheim"


def start_local_server():
    log = open(os.path.join(WORK, "devserver.log"), "w")
    server = subprocess.Popen([os.environ["VORLIX_DEVSERVER"], "--data-dir",
                               os.path.join(WORK, "devserver")],
                              stdout=subprocess.PIPE, stderr=log, text=True)
    line = server.stdout.readline()
    if not line:
        raise RuntimeError("the local server did not start")
    return server, json.loads(line)


def main():
    server, info = start_local_server()
    client = None
    try:
        client = Client("VORLIX_DIRECTORY_URL=" + info["directory"],
                        "VORLIX_CA_FILE=" + info["caFile"],
                        "VORLIX_KEY_MANAGER_URL=" + info["keyManagerBase"])
        client.wait_for_text("Willkommen bei Vorlix")
        client.press("erstellen")
        client.find("Schlüsselbund erstellen", "push button")
        name, pwd, repeat = client.entries()
        client.type_into(name, NAME)
        client.type_into(pwd, PASSWORD)
        client.type_into(repeat, PASSWORD)
        client.press("Schlüsselbund erstellen")
        client.wait_for_text("Der Schlüsselbund wurde erfolgreich erstellt.")
        client.press("Verstanden")

        # The server screen lists the directory's entry: the local server.
        client.wait_for_text("Oder wähle den Server aus")
        row = client.find(info["serverName"], "list box")
        client.shot("server-list")
        row.click()

        # Without a registration yet the registration screen follows; left
        # without registering, the home screen comes back, connected.
        client.wait_for_text("Wenn Du bereits verifiziert wurdest", timeout=30)
        client.press("Zurück")
        client.wait_for_text("Verbunden", timeout=30)
        client.wait_for_text("Server: " + info["serverName"])
        client.find("Registrierung erforderlich", "label")
        client.shot("home-connected")
    finally:
        if client:
            client.stop()
        server.terminate()
        server.wait(timeout=10)
    print("journey server: passed")


if __name__ == "__main__":
    main()
