"""The keychain journey: create a wallet, lock it, unlock it (first with a
wrong password), export it, delete it and import it again from the file."""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vorlix_gui import WORK, Client  # noqa: E402

EXPORT = os.path.join(WORK, "wallet-export.txt")
NAME = "Anna Beispiel"
PASSWORD = "sehr geheim"


def main():
    # The file dialogs are answered with this path: the export writes it,
    # the import reads it.
    client = Client("VORLIX_TEST_FILE_DIALOG_ANSWER=" + EXPORT)
    try:
        client.wait_for_text("Willkommen bei Vorlix")
        client.shot("home-empty")
        client.check_screen("home-empty")

        # Create.
        client.create_wallet(NAME, PASSWORD, "create-filled", "create-done")
        # The server screen follows; back from it to the home screen.
        client.wait_for_text("Oder wähle den Server aus")
        client.press("Zurück")
        client.find("verbinden")
        client.wait_for_text("Vorlix Client (%s)" % NAME)
        client.shot("home-open")
        client.check_screen("home-open")

        # Lock: the wallet is listed.
        client.menu("Schlüsselbund sperren", shot="menu")
        client.wait_for_text("Vorhandenen Schlüsselbund verwenden:")
        client.shot("home-locked")
        client.check_screen("home-locked")

        # Unlock, first with a wrong password.
        client.find(NAME, "label").click()
        client.wait_for_text("Bitte gebe Dein Passwort ein")
        client.check_screen("unlock")
        (field,) = client.entries()
        client.type_into(field, "falsch", enter=True)
        client.wait_for_text("Passwort falsch")
        client.shot("unlock-wrong")
        if "Passwort falsch" not in (field.description or ""):
            raise AssertionError("the password field does not tell its error: %r"
                                 % field.description)
        client.type_into(field, PASSWORD)
        client.press("Schlüsselbund entsperren")
        client.find("verbinden")
        client.shot("home-unlocked")
        client.check_screen("home-unlocked")

        # Export.
        client.menu("Schlüsselbund exportieren")
        client.wait_for_text("Die Datei wurde gespeichert in: " + EXPORT)
        client.shot("exported")
        assert os.path.getsize(EXPORT) > 0, "the export file is empty"

        # Delete.
        client.menu("Schlüsselbund löschen")
        client.find("Löschen", "push button")
        client.shot("delete-dialog")
        client.check_screen("delete-dialog")
        client.press("Löschen")
        client.wait_for_text("Willkommen bei Vorlix")
        client.shot("home-deleted")
        client.check_screen("home-deleted")

        # Import from the file.
        client.press("importieren")
        client.press("Schlüsselbund-Datei auswählen")
        client.wait_for_text("Bitte gebe Dein Passwort ein")
        (field,) = client.entries()
        client.type_into(field, PASSWORD, enter=True)
        client.find("verbinden")
        client.wait_for_text("Vorlix Client (%s)" % NAME)
        client.shot("imported")
        client.check_screen("home-imported")

        # Listed again once locked.
        client.menu("Schlüsselbund sperren")
        client.wait_for_text("Vorhandenen Schlüsselbund verwenden:")
        client.find(NAME, "label")
        client.shot("listed")
    finally:
        client.stop()
    print("journey wallet: passed")


if __name__ == "__main__":
    main()
