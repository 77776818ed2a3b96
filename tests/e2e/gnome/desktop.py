#!/usr/bin/python3
"""The user's hands and eyes on a GNOME Shell desktop started by tests/e2e/gnome/run.

Keys go through mutter's own remote desktop API on the session bus (org.gnome.Mutter.RemoteDesktop), as a remote
desktop client's do: they reach the focused window the way a physical keyboard's keys do, through GNOME Shell's
input method (IBus) first. Text is read back over AT-SPI, the way a screen reader sees it.

    desktop.py keyboard SOCKET             the run's one keyboard: a remote desktop session for the whole run that
                                           key and type send their keys to when E2E_KEYBOARD names SOCKET
    desktop.py key NAME...                 one chord per argument: Escape, ctrl+a, BackSpace, alt+Tab+Tab
    desktop.py type [--ms N] TEXT          types TEXT (ASCII, \\n is Return), N ms between keys (default 30)
    desktop.py text APP                    prints the text of APP's editable text view (APP: its process name)
    desktop.py wait-text APP TEXT [SECS]   waits until APP's text view holds exactly TEXT; prints what it holds
    desktop.py wait-app APP [SECS]         waits until APP's text view is on the accessibility bus
    desktop.py wait-focus APP [SECS]       waits until a window of APP is the active one
    desktop.py apps                        prints each application on the accessibility bus and its process id
"""

import json
import os
import socket
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402

# evdev key codes (linux/input-event-codes.h) of a US keyboard, the layout the session starts with.
_LETTERS = "qwertyuiop", "asdfghjkl", "zxcvbnm"
_KEYS = {}
for row, first in zip(_LETTERS, (16, 30, 44)):
    for i, c in enumerate(row):
        _KEYS[c] = (first + i, False)
        _KEYS[c.upper()] = (first + i, True)
for i, (plain, shifted) in enumerate(zip("1234567890", "!@#$%^&*()")):
    _KEYS[plain] = (2 + i, False)
    _KEYS[shifted] = (2 + i, True)
for plain, shifted, code in (("-", "_", 12), ("=", "+", 13), ("[", "{", 26), ("]", "}", 27), (";", ":", 39),
                             ("'", '"', 40), ("`", "~", 41), ("\\", "|", 43), (",", "<", 51), (".", ">", 52),
                             ("/", "?", 53)):
    _KEYS[plain] = (code, False)
    _KEYS[shifted] = (code, True)
_KEYS[" "] = (57, False)
_KEYS["\n"] = (28, False)
_KEYS["\t"] = (15, False)

_NAMED = {"escape": 1, "backspace": 14, "tab": 15, "return": 28, "enter": 28, "space": 57, "delete": 111,
          "home": 102, "end": 107, "left": 105, "right": 106, "up": 103, "down": 108, "super": 125,
          "ctrl": 29, "control": 29, "shift": 42, "alt": 56}
_MODIFIERS = {"super", "ctrl", "control", "shift", "alt"}
_SHIFT = 42
# How long a modifier is held before and after the keys it modifies (E2E_GNOME_MODIFIER_MS).
_CHORD_GAP = int(os.environ.get("E2E_GNOME_MODIFIER_MS", "100")) / 1000.0

_RD = "org.gnome.Mutter.RemoteDesktop"


class Keyboard:
    """One remote desktop session: mutter ends it when this process leaves the bus."""

    def __init__(self):
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        path = self._call("/org/gnome/Mutter/RemoteDesktop", _RD, "CreateSession", None, "(o)")[0]
        self.session = path
        self._call(path, _RD + ".Session", "Start", None, None)

    def _call(self, path, iface, method, args, reply):
        result = self.bus.call_sync(_RD, path, iface, method, args,
                                    GLib.VariantType(reply) if reply else None, Gio.DBusCallFlags.NONE, 5000,
                                    None)
        return result.unpack() if result else None

    def code(self, code, pressed):
        self._call(self.session, _RD + ".Session", "NotifyKeyboardKeycode",
                   GLib.Variant("(ub)", (code, pressed)), None)

    def tap(self, modifiers, keys, ms):
        """Holds the modifiers while it taps the keys, then waits ms."""
        for c in modifiers:
            self.code(c, True)
        for key in keys:
            # GNOME Shell hands each key to IBus and on to the application only when IBus answers, but the
            # modifier state at once: a modifier released right after the key can reach the application before the
            # key does, which then arrives unmodified (ctrl+a types an a, shift+' a '). On a machine under load
            # (8 cores, load 14) 20 ms and 50 ms were not always enough; a user's fingers hold a modifier longer.
            if modifiers:
                time.sleep(_CHORD_GAP)
            self.code(key, True)
            self.code(key, False)
        if modifiers:
            time.sleep(_CHORD_GAP)
        for c in reversed(modifiers):
            self.code(c, False)
        time.sleep(ms / 1000.0)

    def stop(self):
        try:
            self._call(self.session, _RD + ".Session", "Stop", None, None)
        except GLib.Error:
            pass


def chord_codes(chord):
    """The modifiers a chord holds and the keys tapped while they are held: alt+Tab+Tab is ([alt], [Tab, Tab])."""
    modifiers, keys = [], []
    for part in chord.split("+") if chord != "+" else ["+"]:
        lower = part.lower()
        if lower in _MODIFIERS and not keys:
            modifiers.append(_NAMED[lower])
        elif lower in _NAMED:
            keys.append(_NAMED[lower])
        elif part in _KEYS:
            code, shift = _KEYS[part]
            if shift and _SHIFT not in modifiers:
                modifiers.append(_SHIFT)
            keys.append(code)
        else:
            raise ValueError("no key named %r" % part)
    if not keys:
        keys, modifiers = modifiers[-1:], modifiers[:-1]
    return modifiers, keys


def text_view(app_name):
    """The editable multi-line text of the application whose name is app_name, or None."""
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is None:
            continue
        try:
            name = app.get_name()
        except GLib.Error:
            continue
        if name != app_name:
            continue
        found = _find_view(app, 0, [3000])
        if found is not None:
            return found
    return None


def _find_view(node, depth, budget):
    budget[0] -= 1
    if node is None or depth > 40 or budget[0] < 0:
        return None
    try:
        role = node.get_role()
        if role in (Atspi.Role.TEXT, Atspi.Role.ENTRY):
            states = node.get_state_set()
            if states.contains(Atspi.StateType.EDITABLE) and states.contains(Atspi.StateType.MULTI_LINE):
                return node
        if role in (Atspi.Role.MENU_BAR, Atspi.Role.MENU, Atspi.Role.POPUP_MENU):
            return None
        for i in range(node.get_child_count()):
            found = _find_view(node.get_child_at_index(i), depth + 1, budget)
            if found is not None:
                return found
    except GLib.Error:
        return None
    return None


def text_of(view):
    return Atspi.Text.get_text(view, 0, Atspi.Text.get_character_count(view))


def has_keyboard(app_name):
    """Whether a window of the application whose name is app_name is the active one, which takes the keys."""
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        try:
            if app is None or app.get_name() != app_name:
                continue
            for j in range(app.get_child_count()):
                window = app.get_child_at_index(j)
                if window is not None and window.get_state_set().contains(Atspi.StateType.ACTIVE):
                    return True
        except GLib.Error:
            continue
    return False


def wait(seconds, probe):
    end = time.monotonic() + seconds
    while True:
        value = probe()
        if value is not None or time.monotonic() >= end:
            return value
        time.sleep(0.1)


def run_keys(keyboard, command, args):
    """Presses what a key or type command names."""
    ms = 30
    if command == "type" and args[:1] == ["--ms"]:
        ms = int(args[1])
        args = args[2:]
    if command == "key":
        for chord in args:
            keyboard.tap(*chord_codes(chord), ms)
        return
    for c in " ".join(args):
        if c not in _KEYS:
            raise ValueError("cannot type %r" % c)
        code, shift = _KEYS[c]
        keyboard.tap([_SHIFT] if shift else [], [code], ms)


def serve(path):
    """The run's one keyboard: takes a command a connection, answers ok or what went wrong."""
    keyboard = Keyboard()
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.bind(path + ".new")
    os.rename(path + ".new", path)
    server.listen(4)
    try:
        while True:
            connection, _ = server.accept()
            with connection:
                request = connection.makefile("rb").readline().decode()
                words = json.loads(request)
                if words == ["quit"]:
                    connection.sendall(b"ok\n")
                    return 0
                try:
                    run_keys(keyboard, words[0], words[1:])
                    connection.sendall(b"ok\n")
                except (ValueError, GLib.Error) as error:
                    connection.sendall(("%s\n" % error).encode())
    finally:
        keyboard.stop()
        server.close()


def ask_keyboard(path, words):
    client = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    # A long text takes a while; a keyboard that hangs must not hang the test.
    client.settimeout(120)
    client.connect(path)
    with client:
        client.sendall((json.dumps(words) + "\n").encode())
        answer = client.makefile("rb").readline().decode().strip()
    if answer != "ok":
        print("desktop.py: %s" % (answer or "the keyboard did not answer"), file=sys.stderr)
        return 1
    return 0


def main(argv):
    if len(argv) < 2:
        raise SystemExit(__doc__)
    command, args = argv[1], argv[2:]
    if command == "keyboard":
        return serve(args[0])
    if command in ("key", "type"):
        if os.environ.get("E2E_KEYBOARD"):
            return ask_keyboard(os.environ["E2E_KEYBOARD"], [command] + args)
        keyboard = Keyboard()
        try:
            run_keys(keyboard, command, args)
        except ValueError as error:
            print("desktop.py: %s" % error, file=sys.stderr)
            return 1
        finally:
            keyboard.stop()
        return 0
    if command == "text":
        view = text_view(args[0])
        if view is None:
            print("desktop.py: no text view of %s on the accessibility bus" % args[0], file=sys.stderr)
            return 1
        print(text_of(view), end="")
        return 0
    if command == "wait-app":
        seconds = float(args[1]) if len(args) > 1 else 30
        return 0 if wait(seconds, lambda: text_view(args[0])) is not None else 1
    if command == "wait-focus":
        seconds = float(args[1]) if len(args) > 1 else 10

        def focused():
            return True if has_keyboard(args[0]) else None

        return 0 if wait(seconds, focused) is not None else 1
    if command == "wait-text":
        want = args[1]
        seconds = float(args[2]) if len(args) > 2 else 10
        last = [None]

        def probe():
            view = text_view(args[0])
            if view is None:
                return None
            last[0] = text_of(view)
            return last[0] if last[0] == want else None

        got = wait(seconds, probe)
        print(last[0] if last[0] is not None else "<no text view>", end="")
        return 0 if got is not None else 1
    if command == "apps":
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None:
                print("%s %d" % (app.get_name(), app.get_process_id()))
        return 0
    raise SystemExit(__doc__)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
