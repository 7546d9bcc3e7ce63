"""Helpers for the GUI journeys: start the client, find its widgets by their
visible labels, type, click and take screenshots."""

import json
import os
import subprocess
import sys
import time

import pyatspi
from dogtail import rawinput, tree
from gi.repository import GLib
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
        self.focus = FocusTracker()

    def stop(self):
        """Ends the client; fails when it asked for an address outside this
        machine."""
        self.focus.close()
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
    def _first(self, matches, missing, timeout):
        """The first widget that matches, waited for up to timeout seconds;
        a screenshot and the message missing when none comes."""
        deadline = time.time() + timeout
        while True:
            found = self.app.findChildren(matches)
            if found:
                return found[0]
            if time.time() > deadline:
                self.shot("missing")
                raise AssertionError(missing)
            time.sleep(0.3)

    def find(self, name, role=None, timeout=15):
        """The first showing widget with this name (and role)."""
        return self._first(
            lambda node: node.name == name and (role is None or node.roleName == role)
            and node.showing,
            "not shown: %r (%s)" % (name, role), timeout)

    def listed(self, name, role=None, timeout=15):
        """The first widget with this name (and role), also when it is
        scrolled out of view: GTK then reports it as not showing."""
        return self._first(
            lambda node: node.name == name and (role is None or node.roleName == role),
            "not listed: %r (%s)" % (name, role), timeout)

    def wait_for_text(self, text, timeout=15):
        """Waits until a showing label contains the text."""
        return self._first(
            lambda node: node.roleName == "label" and text in (node.name or "")
            and node.showing,
            "text not shown: %r" % text, timeout)

    def announced(self, text, timeout=15):
        """Waits until a showing notification, which a screen reader speaks
        as it appears, names the text (an error panel)."""
        return self._first(
            lambda node: node.roleName == "notification" and text in (node.name or "")
            and node.showing,
            "not announced: %r" % text, timeout)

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
        self.check_screen("server-list")
        row.click()

    def create_wallet(self, name, password, shot_filled=None, shot_done=None):
        """From the home screen without a wallet: creates one and confirms."""
        self.press("erstellen")
        self.find("Schlüsselbund erstellen", "push button")
        self.check_screen("wallet-create")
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
        self.check_screen("wallet-created")
        self.press("Verstanden")

    def start_connected(self, server_name, wallet_name, password, shot=None):
        """From the first start: creates a wallet and connects to the
        directory's server of that name (`shot` of the server list)."""
        self.wait_for_text("Willkommen bei Vorlix")
        self.create_wallet(wallet_name, password)
        self.connect_from_directory(server_name, shot=shot)

    def open_administration(self):
        """Switches the moderator tools on from the home screen's menu and
        opens the administered events of the demo group."""
        self.find("Menü", "toggle button").click()
        time.sleep(0.5)
        self.find("Moderator", "check menu item").click()
        time.sleep(0.5)
        self.press("organisieren")
        self.wait_for_text("Veranstaltungen (Demo-Verein)", timeout=30)

    def leave_registration(self):
        """On the registration screen that follows a connection: goes back
        home without registering, still connected."""
        self.wait_for_text("Wenn Du bereits verifiziert wurdest", timeout=30)
        self.check_screen("registration")
        self.press("Zurück")
        self.wait_for_text("Verbunden", timeout=30)

    def open_browser(self, group=None):
        """From the home screen: opens the event browser ("abstimmen") and,
        when given, picks the group by its shown name."""
        self.press("abstimmen")
        self.wait_for_text("Veranstaltungsfilter:")
        self.check_screen("event-browser")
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
        self.check_screen("registration")
        self.type_into(self.find("Teilnehmerkennung", "text"), participant)
        self.type_into(self.find("Verifizierungscode", "password text"), verification_code,
                       enter=True)
        self.wait_for_text("Deine Identität wurde erfolgreich überprüft", timeout=30)
        self.check_screen("identity-verified")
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
        # The entry's own action rather than a click where it is drawn: a
        # menu that opens at the chosen entry may put the others off screen.
        self.find(entry, "menu item").doActionNamed("click")
        time.sleep(0.5)

    def menu(self, entry, shot=None):
        self.find("Menü", "toggle button").click()
        time.sleep(0.5)
        item = self.find(entry, "menu item")
        if shot:
            self.shot(shot)
        item.click()
        time.sleep(0.5)

    def check_screen(self, name):
        """The keyboard and screen-reader check of the screen or dialog on
        top (see check_screen)."""
        check_screen(self, name)

    def shot(self, step):
        self.shot_number += 1
        path = os.path.join(SHOTS, "%02d-%s.png" % (self.shot_number, step))
        subprocess.run(["import", "-window", "root", path], check=False)
        return path


# Keyboard and screen-reader check ---------------------------------------

# Roles a person acts on; a showing, enabled widget of one of them, and any
# other widget that takes the keyboard focus, is a control.
CONTROL_ROLES = {
    "push button", "toggle button", "check box", "radio button", "text",
    "password text", "combo box", "link", "spin button", "slider", "list item",
    "menu item", "check menu item", "radio menu item", "page tab", "entry",
    # A list drawn as a table (long code lists) is one Tab stop whose rows
    # the arrow keys choose.
    "table", "tree table",
}
TOGGLE_ROLES = {"toggle button", "check box", "radio button", "check menu item",
                "radio menu item"}
# Names that tell nothing: what a screen reader says for an unnamed widget.
GENERIC_NAMES = {"", "question", "information", "warning", "error", "alert", "dialog",
                 "button", "list item", "list box", "panel", "filler", "label",
                 "unnamed", "image", "icon"}
REPORT_ENV = "VORLIX_A11Y_MEASURE_ONLY"


class FocusTracker:
    """Follows the keyboard focus through the accessibility events of the
    client: the last object that took the focus."""

    def __init__(self):
        self.current = None
        pyatspi.Registry.registerEventListener(self._on_focus, "object:state-changed:focused")

    def _on_focus(self, event):
        if event.detail1:
            self.current = event.source

    def pump(self, seconds=0.0):
        context = GLib.MainContext.default()
        deadline = time.time() + seconds
        while True:
            while context.iteration(False):
                pass
            if time.time() >= deadline:
                return
            time.sleep(0.01)

    def focused(self, settle=0.3):
        """The focused object now, or None when nothing holds the focus."""
        self.pump(settle)
        node = self.current
        try:
            if node is not None and node.getState().contains(pyatspi.STATE_FOCUSED):
                return node
        except Exception:  # the object went away
            pass
        return None

    def close(self):
        try:
            pyatspi.Registry.deregisterEventListener(self._on_focus,
                                                     "object:state-changed:focused")
        except Exception:
            pass


def _states(node):
    try:
        return node.getState()
    except Exception:
        return None


def _children(node):
    try:
        return [node.getChildAtIndex(i) for i in range(node.childCount)]
    except Exception:
        return []


def _top_window(app):
    """The window in front: a showing dialog above the main window."""
    windows = [w for w in _children(app)
               if w is not None and _states(w) and _states(w).contains(pyatspi.STATE_SHOWING)]
    if not windows:
        raise AssertionError("no window of the client is showing")
    active = [w for w in windows if _states(w).contains(pyatspi.STATE_ACTIVE)]
    dialogs = [w for w in windows if w.getRoleName() in ("dialog", "alert", "file chooser")]
    return (dialogs or active or windows)[-1]


def _drawn(node):
    """Whether the object takes room (scrolled out of view or not); one
    hidden in a shut revealer has none."""
    try:
        width, height = node.queryComponent().getSize()
    except Exception:
        return False
    return width > 0 and height > 0


def _walk(window):
    """The objects of the window a person can see or scroll to: showing
    ones, and below a showing scrolled area the visible ones that take room
    (GTK calls only what is in view showing, and the cached showing state
    of a list laid out later stays stale)."""
    stack = [(window, False)]
    while stack:
        node, scrolled = stack.pop()
        states = _states(node)
        if states is None or not (states.contains(pyatspi.STATE_SHOWING) or (
                scrolled and states.contains(pyatspi.STATE_VISIBLE) and _drawn(node))):
            continue
        yield node
        below = scrolled or (node.getRoleName() in ("scroll pane", "viewport")
                             and states.contains(pyatspi.STATE_SHOWING))
        stack.extend((child, below) for child in reversed(_children(node)))


def _controls(window):
    """The enabled controls below the window, in tree order."""
    found = []
    for node in _walk(window):
        role = node.getRoleName()
        if node is not window and role in CONTROL_ROLES \
                and _states(node).contains(pyatspi.STATE_SENSITIVE):
            # A list item that takes no focus belongs to a shut drop-down.
            if role != "list item" or _states(node).contains(pyatspi.STATE_FOCUSABLE):
                found.append(node)
    return found


def _activate(client, window, again=False):
    """Gives the window the keyboard as a desktop's window manager would:
    the virtual display has none, and its keyboard follows the pointer,
    which a window learns when the pointer comes in."""
    states = _states(window)
    if states is None or (states.contains(pyatspi.STATE_ACTIVE) and not again):
        return
    try:
        x, y = window.queryComponent().getPosition(pyatspi.DESKTOP_COORDS)
        width, height = window.queryComponent().getSize()
    except Exception:
        return
    # Out (the free corner of the display) and in again.
    pyatspi.Registry.generateMouseEvent(1279, 799, "abs")
    client.focus.pump(0.1)
    pyatspi.Registry.generateMouseEvent(x + width // 2, y + height // 2, "abs")
    deadline = time.time() + 3
    while time.time() < deadline and not _states(window).contains(pyatspi.STATE_ACTIVE):
        client.focus.pump(0.1)
    if not _states(window).contains(pyatspi.STATE_ACTIVE):
        print("the window %r at %r size %r did not become active" % (
            window.name, (x, y), (width, height)), file=sys.stderr)


def _screen_root(window):
    """A dialog drawn inside the window (the vote pop-up) is the screen
    while it shows; else the window."""
    stack = [window]
    while stack:
        node = stack.pop()
        states = _states(node)
        if states is None or not states.contains(pyatspi.STATE_SHOWING):
            continue
        if node is not window and node.getRoleName() == "dialog":
            return node
        stack.extend(_children(node))
    return window


def _unnamed(node):
    label = (node.name or "").strip().lower()
    if not label and node.getRoleName() == "link" and node.parent is not None:
        # A link inside a text is read out with the text's words.
        return _unnamed(node.parent)
    return label in GENERIC_NAMES or label == node.getRoleName()


def _holds_link(node):
    """A text whose links take the focus through it is a control."""
    return any(child is not None and child.getRoleName() == "link" for child in _children(node))


def _inside(node, window):
    try:
        while node is not None:
            if node == window:
                return True
            node = node.parent
    except Exception:
        pass
    return False


def _describe(node):
    try:
        return "%s %r" % (node.getRoleName(), node.name)
    except Exception:
        return "(gone)"


def _tab_walk(client, window, limit):
    """Presses Tab until the focus comes back to where it started: the
    objects it reached, in order."""
    first = client.focus.focused(0.1)
    reached = [first] if first is not None else []
    tab = rawinput.keyNameToKeySym("Tab")
    for _ in range(limit):
        pyatspi.Registry.generateKeyboardEvent(tab, None, pyatspi.KEY_SYM)
        node = client.focus.focused(0.08)
        if node is None:
            node = client.focus.focused(0.4)
        if node is None:
            reached.append(None)
            continue
        if node in reached:
            break
        reached.append(node)
    return reached


def _in_scroller(node):
    try:
        node = node.parent
        while node is not None:
            if node.getRoleName() == "scroll pane":
                return True
            node = node.parent
    except Exception:
        pass
    return False


def _scroll_back(client, reached):
    """The walk left the screen scrolled to its last stop: Tab to the first
    stop in the scrolled body (which scrolls it back) and Shift+Tab back to
    the start."""
    first = next((i for i, node in enumerate(reached)
                  if node is not None and _in_scroller(node)), 0)
    for key in ["Tab"] * first + ["ISO_Left_Tab"] * first:
        pyatspi.Registry.generateKeyboardEvent(rawinput.keyNameToKeySym(key), None,
                                               pyatspi.KEY_SYM)
        client.focus.pump(0.05)
    client.focus.pump(0.2)


def check_screen(client, name):
    """Checks the screen or dialog on top as a keyboard and screen-reader
    user meets it, and fails the journey when:
      - the focus is not inside it (a changed screen must take the focus);
      - a showing, enabled control has no name or only a generic one;
      - Tab from where the focus is does not reach every such control, or
        stops on plain text;
      - a toggle (toggle button, check box, radio button) does not tell its
        checked state.
    Call it once a screen is shown and settled, before acting on it; it
    ends with the focus back on the first stop. The figures of every call
    go to a11y.jsonl in the screenshot folder; with VORLIX_A11Y_MEASURE_ONLY=1
    it only records them."""
    # The events so far bring the cached states up to date.
    client.focus.pump(0.2)
    top = _top_window(client.app)
    _activate(client, top)
    window = _screen_root(top)
    faults = []
    focused = client.focus.focused()
    if focused is None:
        # A window left by a closed dialog may not know it has the keyboard.
        _activate(client, top, again=True)
        focused = client.focus.focused()
    if focused is None:
        # The event may have come before the window had the keyboard.
        focused = next((n for n in _walk(window)
                        if _states(n).contains(pyatspi.STATE_FOCUSED)), None)
    if focused is None or not _inside(focused, window):
        faults.append("the focus is not on the screen (%s)" % (
            _describe(focused) if focused is not None else "nothing focused"))
    controls = _controls(window)
    reached = _tab_walk(client, window, 2 * len(controls) + 8)
    # Long lists build their rest after the first frame: what came meanwhile
    # counts too.
    for _ in range(3):
        later = _controls(window)
        if later == controls:
            break
        controls = later
        reached = _tab_walk(client, window, 2 * len(controls) + 8)
    _scroll_back(client, reached)
    unnamed, unreached, stops, toggles = [], [], [], []
    for node in controls:
        if _unnamed(node):
            unnamed.append(node)
        # A drop-down takes the focus on the button inside it.
        # A link in a text is reached with the text that holds it.
        if node not in reached and not any(_inside(r, node) for r in reached if r is not None) \
                and not (node.getRoleName() == "link" and node.parent in reached):
            unreached.append(node)
        if node.getRoleName() in TOGGLE_ROLES:
            states = _states(node)
            if states is None:
                faults.append("a toggle does not tell its state: " + _describe(node))
            else:
                toggles.append("%s: %s" % (_describe(node), "checked" if states.contains(
                    pyatspi.STATE_CHECKED) else "not checked"))
    for node in reached:
        if node is None:
            stops.append("a Tab stop on nothing")
        elif not _inside(node, window):
            stops.append("Tab leaves the screen to " + _describe(node))
        elif node in controls:
            continue
        elif any(_inside(node, c) for c in controls):
            # The part of a control that takes its focus (a drop-down's
            # button) speaks for it.
            if _unnamed(node):
                stops.append("unnamed: " + _describe(node))
        elif not _holds_link(node):
            stops.append("a Tab stop on plain content: " + _describe(node))
    good = [n for n in controls if n not in unnamed and n not in unreached]
    # Tab stops that are no control count as controls that fail.
    extra = [n for n in reached if n is not None and n not in controls
             and not any(_inside(n, c) for c in controls) and not _holds_link(n)]
    total = len(controls) + len(extra)
    faults += ["unnamed: " + _describe(n) for n in unnamed]
    faults += ["not reached by Tab: " + _describe(n) for n in unreached]
    faults += stops
    with open(os.path.join(SHOTS, "a11y.jsonl"), "a") as out:
        out.write(json.dumps({"screen": name, "controls": total, "good": len(good),
                              "faults": faults, "toggles": toggles}, ensure_ascii=False) + "\n")
    if faults and os.environ.get(REPORT_ENV) != "1":
        client.shot("a11y-" + name)
        raise AssertionError("screen %r fails the keyboard and screen-reader check:\n  %s"
                             % (name, "\n  ".join(faults)))
