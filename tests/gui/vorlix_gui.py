"""Helpers for the GUI journeys: start the client, find its widgets by their
visible labels, type, click and take screenshots."""

import json
import os
import subprocess
import sys
import time

from dogtail import rawinput, tree
from loopback_env import loopback_env, refusals
from dogtail.config import config

# dogtail replaces the hook; failures must print their traceback.
sys.excepthook = sys.__excepthook__

config.searchShowingOnly = True
config.defaultDelay = 0.3
config.actionDelay = 0.3
config.typingDelay = 0.02
config.searchCutoffCount = 10
config.logDebugToStdOut = False
config.logDebugToFile = False

SHOTS = os.environ["VORLIX_GUI_SHOTS"]
WORK = os.environ["VORLIX_GUI_WORK"]


def start_local_server(*flags):
    """Starts the local server (VORLIX_DEVSERVER) with a data folder in WORK;
    answers the process and its start line."""
    log = open(os.path.join(WORK, "devserver.log"), "w")
    server = subprocess.Popen([os.environ["VORLIX_DEVSERVER"], *flags, "--data-dir",
                               os.path.join(WORK, "devserver")],
                              stdout=subprocess.PIPE, stderr=log, text=True,
                              env=loopback_env(os.environ))
    line = server.stdout.readline()
    if not line:
        raise RuntimeError("the local server did not start")
    return server, json.loads(line)


def stop_all(client, server):
    """Ends the client (when it started) and the local server."""
    try:
        if client:
            client.stop()
    finally:
        server.terminate()
        server.wait(timeout=10)


def assert_not_logged(secret, what):
    """The client's log holds no trace of the secret."""
    with open(os.path.join(WORK, "client.log")) as log:
        if secret in log.read():
            raise AssertionError(what + " reached the log")


class Client:
    def __init__(self, *extra_env):
        env = dict(os.environ)
        for pair in extra_env:
            key, value = pair.split("=", 1)
            env[key] = value
        # Addresses a journey does not give stay on this machine; stop()
        # fails the journey when the client tried to leave it.
        env = loopback_env(env)
        self.log_path = os.path.join(WORK, "client.log")
        self.log = open(self.log_path, "w")
        self.process = subprocess.Popen([os.environ["VORLIX_CLIENT"]], env=env,
                                        stdout=self.log, stderr=subprocess.STDOUT)
        self.app = None
        deadline = time.time() + 30
        while time.time() < deadline and self.app is None:
            if self.process.poll() is not None:
                raise RuntimeError("the client ended at start: %s" % self.process.returncode)
            for candidate in tree.root.applications():
                if candidate.name in ("vorlix_client", "Vorlix Client"):
                    self.app = candidate
            time.sleep(0.5)
        if self.app is None:
            raise RuntimeError("the client did not appear on the accessibility bus")
        self.shot_number = 0

    def stop(self):
        """Ends the client; fails when it asked for an address outside this
        machine."""
        self.process.terminate()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
        self.log.close()
        with open(self.log_path, errors="replace") as log:
            refused = refusals(log.read())
        if refused:
            raise AssertionError("the client tried to leave this machine:\n" + "\n".join(refused))

    # Finding -------------------------------------------------------------
    def find(self, name, role=None, timeout=15):
        """The first showing widget with this name (and role)."""
        deadline = time.time() + timeout
        while True:
            found = self.app.findChildren(
                lambda node: node.name == name and (role is None or node.roleName == role)
                and node.showing)
            if found:
                return found[0]
            if time.time() > deadline:
                self.shot("missing")
                raise AssertionError("not shown: %r (%s)" % (name, role))
            time.sleep(0.3)

    def wait_for_text(self, text, timeout=15):
        """Waits until a showing label contains the text."""
        deadline = time.time() + timeout
        while True:
            found = self.app.findChildren(
                lambda node: node.roleName == "label" and text in (node.name or "")
                and node.showing)
            if found:
                return found[0]
            if time.time() > deadline:
                self.shot("missing")
                raise AssertionError("text not shown: %r" % text)
            time.sleep(0.3)

    def gone(self, name, timeout=15):
        deadline = time.time() + timeout
        while self.app.findChildren(lambda node: node.name == name and node.showing):
            if time.time() > deadline:
                raise AssertionError("still shown: %r" % name)
            time.sleep(0.3)

    def entries(self):
        """The showing text entries, top to bottom."""
        found = self.app.findChildren(
            lambda node: node.roleName in ("text", "password text") and node.showing)
        return sorted(found, key=lambda node: node.position[1])

    # Acting --------------------------------------------------------------
    def press(self, name, role="push button"):
        self.find(name, role).click()
        time.sleep(0.5)

    def type_into(self, entry, text, enter=False):
        entry.grabFocus()
        entry.text = text
        time.sleep(0.2)
        if enter:
            rawinput.pressKey("Return")
        time.sleep(0.3)

    @classmethod
    def for_local_server(cls, info):
        """A client whose directory, trust and key manager are the local
        server's (its start line `info`)."""
        return cls("VORLIX_DIRECTORY_URL=" + info["directory"],
                   "VORLIX_CA_FILE=" + info["caFile"],
                   "VORLIX_KEY_MANAGER_URL=" + info["keyManagerBase"])

    def connect_from_directory(self, server_name, shot=None):
        """On the server screen: picks the directory's entry of that name."""
        self.wait_for_text("Oder wähle den Server aus")
        row = self.find(server_name, "list box")
        if shot:
            self.shot(shot)
        row.click()

    def create_wallet(self, name, password, shot_filled=None, shot_done=None):
        """From the home screen without a wallet: creates one and confirms."""
        self.press("erstellen")
        self.find("Schlüsselbund erstellen", "push button")
        name_entry, pwd, repeat = self.entries()
        self.type_into(name_entry, name)
        self.type_into(pwd, password)
        self.type_into(repeat, password)
        if shot_filled:
            self.shot(shot_filled)
        self.press("Schlüsselbund erstellen")
        self.wait_for_text("Der Schlüsselbund wurde erfolgreich erstellt.")
        if shot_done:
            self.shot(shot_done)
        self.press("Verstanden")

    def start_connected(self, server_name, wallet_name, password, shot=None):
        """From the first start: creates a wallet and connects to the
        directory's server of that name (`shot` of the server list)."""
        self.wait_for_text("Willkommen bei Vorlix")
        self.create_wallet(wallet_name, password)
        self.connect_from_directory(server_name, shot=shot)

    def leave_registration(self):
        """On the registration screen that follows a connection: goes back
        home without registering, still connected."""
        self.wait_for_text("Wenn Du bereits verifiziert wurdest", timeout=30)
        self.press("Zurück")
        self.wait_for_text("Verbunden", timeout=30)

    def open_browser(self, group=None):
        """From the home screen: opens the event browser ("abstimmen") and,
        when given, picks the group by its shown name."""
        self.press("abstimmen")
        self.wait_for_text("Veranstaltungsfilter:")
        if group:
            self.choose_group(group)

    def choose_group(self, group):
        self.choose_in_combo("Bitte wähle eine Gruppe aus", group)

    def register_by_hand(self, participant, verification_code=None):
        """On the registration screen that follows a connection: registers
        with a demo participant (or a participant id and verification code)
        and goes back home."""
        if verification_code is None:
            participant, verification_code = (participant["participantId"],
                                              participant["verificationCode"])
        self.wait_for_text("Wenn Du bereits verifiziert wurdest", timeout=30)
        self.type_into(self.find("Teilnehmerkennung", "text"), participant)
        self.type_into(self.find("Verifizierungscode", "password text"), verification_code,
                       enter=True)
        self.wait_for_text("Deine Identität wurde erfolgreich überprüft", timeout=30)
        self.press("OK, verstanden")
        self.wait_for_text("Verbunden", timeout=30)

    def open_voting(self, title):
        """On the voting list: opens the row of that voting."""
        self.find(title, "list box").click()
        time.sleep(0.5)

    def choose_in_combo(self, combo_name, entry):
        """Opens the drop-down of that name and picks the entry."""
        combo = self.find(combo_name, "combo box")
        combo.click()
        time.sleep(0.5)
        self.find(entry, "menu item").click()
        time.sleep(0.5)

    def menu(self, entry, shot=None):
        self.find("Menü", "toggle button").click()
        time.sleep(0.5)
        item = self.find(entry, "menu item")
        if shot:
            self.shot(shot)
        item.click()
        time.sleep(0.5)

    def shot(self, step):
        self.shot_number += 1
        path = os.path.join(SHOTS, "%02d-%s.png" % (self.shot_number, step))
        subprocess.run(["import", "-window", "root", path], check=False)
        return path
