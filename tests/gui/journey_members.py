"""The member journey: with the local server and its demo data, the demo's
administrator opens "Interne Einladungen" of "Mitgliederversammlung",
pastes a list of members, sees the counters and the members' marks, opens a
member whose code cannot be sent yet (no free code: the detail dialog says
so), has codes generated, sends the invitations and sees the marks and
counters change; then deletes a member that has no key."""

import os
import sys
import time

import pyatspi

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from dogtail import rawinput  # noqa: E402
from vorlix_gui import Client, start_local_server, stop_all  # noqa: E402

NAME = "Jördis Verwalterin"
PASSWORD = "sehr geheim"
EVENT = "Mitgliederversammlung"
# Every separator a pasted line may hold, spaces around, a repeat and an
# empty line: six lines name a member, five members are new.
PASTED = "1001, Anna Beispiel\n  1002; Ben\n1003\n\n1004 | Vorstand\n1005:x\n1003\n"
NO_FREE_CODE = "Es ist kein freier Teilnahmecode mehr vorhanden."
KEY_PRESENT = "Public-Key: \u2714 vorhanden"
KEY_MISSING = "Public-Key: \u26a0 fehlt"
CODE_SENT = "Teilnahmecode: \u2714 versendet"


def top_dialog(client, timeout=15):
    """The dialog in front of the main window."""
    deadline = time.time() + timeout
    while True:
        dialogs = [w for w in client.app.children
                   if w.roleName in ("dialog", "alert") and w.showing]
        if dialogs:
            return dialogs[-1]
        if time.time() > deadline:
            client.shot("no-dialog")
            raise AssertionError("no dialog shows")
        time.sleep(0.3)


def in_dialog(dialog, name, role, timeout=15):
    deadline = time.time() + timeout
    while True:
        found = dialog.findChildren(
            lambda node: node.name == name and node.roleName == role and node.showing)
        if found:
            return found[0]
        if time.time() > deadline:
            raise AssertionError("not in the dialog: %r (%s)" % (name, role))
        time.sleep(0.3)


def member_cells(client):
    """The member list's cells by row: {id: [texts of its cells]}."""
    table = client.find("Mitglieder", "table")
    columns = table.queryTable().nColumns
    rows = {}
    for index in range(table.childCount):
        cell = table.getChildAtIndex(index)
        if cell is None or cell.roleName != "table cell":
            continue
        row = table.queryTable().getRowAtIndex(index)
        rows.setdefault(row, []).append(cell.name)
    return {cells[0]: cells[1:] for cells in rows.values() if len(cells) == columns}


def wait_for_marks(client, expected, timeout=30):
    """Waits until each member id shows the cells given."""
    deadline = time.time() + timeout
    while True:
        shown = member_cells(client)
        if all(shown.get(member) == cells for member, cells in expected.items()):
            return shown
        if time.time() > deadline:
            client.shot("marks-missing")
            raise AssertionError("marks shown: %r" % shown)
        time.sleep(0.5)


def open_member(client, member):
    """Activates the member's line from the keyboard: the list takes the
    focus, Home goes to the first line, Down to the member's, Enter."""
    order = sorted(member_cells(client))
    table = client.find("Mitglieder", "table")
    table.grabFocus()
    time.sleep(0.3)
    rawinput.pressKey("Home")
    for _ in range(order.index(member)):
        rawinput.pressKey("Down")
        time.sleep(0.1)
    rawinput.pressKey("Return")
    dialog = top_dialog(client)
    client.wait_for_text("Mitgliedsnummer: " + member)
    return dialog


def press_in(dialog, name):
    in_dialog(dialog, name, "push button").click()
    time.sleep(0.5)


def generate_codes(client, count):
    """From the member screen: the code overview generates codes, and back."""
    client.press("Codes verwalten")
    client.wait_for_text("Gespeicherte Codes:", timeout=30)
    client.press("Codes erzeugen")
    client.wait_for_text("Erstellte Codes: ", timeout=30)
    client.type_into(client.find("Anzahl", "text"), str(count), enter=True)
    client.wait_for_text("Verfügbare Codes: %d" % count, timeout=60)
    client.press("Zurück")
    client.wait_for_text("Vorgemerkte Mitglieder:", timeout=30)


def main():
    server, info = start_local_server("--demo")
    demo = info["demo"]
    client = None
    try:
        client = Client.for_local_server(info)
        client.start_connected(info["serverName"], NAME, PASSWORD)
        client.register_by_hand(demo["admin"])
        client.open_administration()
        client.find(EVENT, "list item", timeout=30).click()
        client.wait_for_text("Interne Einladungen", timeout=30)

        # The member screen, empty.
        client.press("Einladungen verwalten")
        client.wait_for_text("Vorgemerkte Mitglieder: 0", timeout=30)
        client.wait_for_text("Noch keine Mitglieder vorgemerkt.")
        client.find("Mitglieder hinzufügen")
        client.shot("members-empty")
        client.check_screen("members-empty")

        # Pasting the list: the counts of the import.
        client.press("Mitglieder hinzufügen")
        dialog = top_dialog(client)
        # No keyboard check here: in this field Tab is text (pasted columns
        # hold tabs) and Ctrl+Tab leaves it, which the check's Tab walk
        # does not know.
        field = in_dialog(dialog, "Eine Mitgliedsnummer je Zeile", "text")
        client.type_into(field, PASTED)
        client.shot("members-pasted")
        press_in(dialog, "Hinzufügen")
        client.wait_for_text("Mitglieder gesamt: 6", timeout=60)
        client.wait_for_text("Mitglieder importiert: 5")
        client.shot("members-imported")
        client.check_screen("members-imported")
        press_in(top_dialog(client), "ok")

        # Three of the five have registered keys on the demo server.
        client.wait_for_text("Vorgemerkte Mitglieder: 5", timeout=30)
        client.wait_for_text("Gültige Mitglieder: 3")
        wait_for_marks(client, {
            "1001": [KEY_MISSING, "Teilnahmecode: \u2714 nicht versendet"],
            "1003": [KEY_PRESENT, "Teilnahmecode: \u2714 nicht versendet"],
        })
        send = client.find("Einladungen versenden")
        if send.sensitive:
            raise AssertionError("sending is offered without free codes")
        client.shot("members-listed")
        client.check_screen("members")

        # A member with a key, but no free code: the dialog says why.
        dialog = open_member(client, "1003")
        client.check_screen("member-detail")
        press_in(dialog, "Senden")
        client.wait_for_text(NO_FREE_CODE, timeout=30)
        client.shot("member-detail-no-code")
        press_in(dialog, "Abbrechen")
        client.gone("Mitgliedsnummer: 1003", timeout=10)

        # With codes generated, the invitations go out.
        generate_codes(client, 4)
        client.wait_for_text("Verfügbare Teilnahmecodes:")
        client.find("Verfügbare Teilnahmecodes: 4", "label", timeout=30)
        client.press("Einladungen versenden")
        client.wait_for_text("Es wurden 3 Teilnahmecodes versendet", timeout=60)
        client.shot("members-sent")
        client.check_screen("members-sent")
        press_in(top_dialog(client), "ok")
        wait_for_marks(client, {
            "1003": [KEY_PRESENT, CODE_SENT],
            "1004": [KEY_PRESENT, CODE_SENT],
            "1005": [KEY_PRESENT, CODE_SENT],
            "1002": [KEY_MISSING, "Teilnahmecode: \u2714 nicht versendet"],
        })
        client.find("Verfügbare Teilnahmecodes: 1", "label", timeout=30)

        # The member's code is the one deposited; sending again is offered.
        dialog = open_member(client, "1004")
        in_dialog(dialog, "Erneut senden", "push button")
        delivered = in_dialog(dialog, "Teilnahmecode versendet:", "check box")
        if not delivered.getState().contains(pyatspi.STATE_CHECKED):
            raise AssertionError("the delivered mark is not checked")
        code = in_dialog(dialog, "Teilnahmecode", "text").text
        if not code.strip():
            raise AssertionError("no code shown for a member who received one")
        if in_dialog(dialog, "Löschen", "push button").sensitive:
            raise AssertionError("a member whose code was delivered can be deleted")
        client.shot("member-detail-sent")
        client.check_screen("member-detail-sent")
        press_in(dialog, "Abbrechen")

        # A member without a key goes.
        dialog = open_member(client, "1001")
        press_in(dialog, "Löschen")
        confirm = top_dialog(client)
        client.wait_for_text("Bist Du sicher, dass Du das Mitglied löschen möchtest?")
        press_in(confirm, "löschen")
        client.wait_for_text("Vorgemerkte Mitglieder: 4", timeout=30)
        client.gone("Mitgliedsnummer: 1001", timeout=10)
        if "1001" in member_cells(client):
            raise AssertionError("the deleted member is still listed")
        client.shot("members-after-delete")
    finally:
        stop_all(client, server)
    print("journey members: passed")


if __name__ == "__main__":
    main()
