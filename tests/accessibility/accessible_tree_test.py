#!/usr/bin/python3
"""The program as a screen reader sees it: the accessibility bus started in the test's own D-Bus
session, the tree read with pyatspi. Usage: accessible_tree_test.py ORBISK (on an X display)."""
import atexit
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import warnings

ORBISK = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else None
WORK = tempfile.mkdtemp(prefix="orbisk-a11y-")
DEADLINE = 20.0
processes = []
# pyatspi calls libatspi through names that have newer spellings; the calls still work.
warnings.filterwarnings("ignore", category=DeprecationWarning)


def wait_for(condition, what, deadline=DEADLINE):
    end = time.monotonic() + deadline
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > end:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(0.05)


def start(args, quiet=True, **kwargs):
    p = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL if quiet else None, **kwargs)
    processes.append(p)
    return p


def stop_all():
    for p in reversed(processes):
        if p.poll() is None:
            p.terminate()
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()
    processes.clear()
    shutil.rmtree(WORK, ignore_errors=True)


atexit.register(stop_all)


def start_bus():
    """A session bus of the test's own, then the accessibility bus on it."""
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    processes.append(bus)
    address = bus.stdout.readline().strip()
    if not address:
        raise AssertionError("dbus-daemon gave no address")
    os.environ["DBUS_SESSION_BUS_ADDRESS"] = address
    start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
    ask = ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
           "org.a11y.Bus.GetAddress"]
    wait_for(lambda: subprocess.run(ask, capture_output=True).returncode == 0, "the accessibility bus")


start_bus()
import pyatspi  # noqa: E402  (only once the bus is there)
from gi.repository import GLib  # noqa: E402


def children(node):
    return [node.getChildAtIndex(i) for i in range(node.childCount)]


def find_app(pid):
    """The program of that process once it shows a window; an earlier one may still be listed."""
    desktop = pyatspi.Registry.getDesktop(0)
    for app in children(desktop):
        try:
            if app is not None and app.get_process_id() == pid and app.childCount > 0:
                return app
        except GLib.Error:
            pass  # gone while we asked
    return None


def window(app, name):
    return next((w for w in children(app) if w.name.startswith(name)), None)


def child_with_role(node, role):
    found = [c for c in children(node) if c.getRole() == role]
    assert len(found) == 1, f"{node.name!r} has {len(found)} children of role {role}"
    return found[0]


def menu(bar, name):
    return next(m for m in children(bar) if m.name == name)


def spin(seconds):
    """Runs the main loop, which delivers the events pyatspi listens for."""
    loop = GLib.MainLoop()
    GLib.timeout_add(int(seconds * 1000), loop.quit)
    loop.run()


class Magnifier:
    """The program started with the bridge always on, and the opener it hands links to
    replaced by a stub that records its arguments."""

    def __init__(self):
        self.home = tempfile.mkdtemp(dir=WORK)
        stub_dir = os.path.join(self.home, "bin")
        os.mkdir(stub_dir)
        self.opened = os.path.join(self.home, "opened")
        with open(os.path.join(stub_dir, "xdg-open"), "w") as stub:
            stub.write(f'#!/bin/sh\nprintf "%s\\n" "$@" >> "{self.opened}"\n')
        os.chmod(os.path.join(stub_dir, "xdg-open"), 0o755)
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", XDG_CONFIG_HOME=self.home,
                   PATH=stub_dir + ":" + os.environ["PATH"])
        # Its own messages (a sanitizer's among them) go to the test's output.
        self.process = start([ORBISK], quiet=False, env=env)
        self.app = wait_for(lambda: find_app(self.process.pid), "the program on the accessibility bus")
        self.frame = wait_for(lambda: window(self.app, "Orbisk"), "the magnifier window")

    def close(self):
        """Ends it as a session does; it saves and exits cleanly with the bridge on."""
        self.process.terminate()
        return self.process.wait(10)

    def bar(self):
        return child_with_role(self.frame, pyatspi.ROLE_MENU_BAR)

    def choose(self, menu_name, item_name):
        item = next(i for i in children(menu(self.bar(), menu_name).getChildAtIndex(0)) if i.name == item_name)
        item.queryAction().doAction(0)

    def dialog(self, title):
        return wait_for(lambda: window(self.app, title), "the dialog " + title)

    def opened_links(self):
        if not os.path.exists(self.opened):
            return []
        with open(self.opened) as f:
            return f.read().split()


class MagnifierWindowTest(unittest.TestCase):
    def setUp(self):
        self.m = Magnifier()

    def tearDown(self):
        self.assertEqual(self.m.close(), 0)

    def test_a_frame_of_picture_menu_bar_and_scroll_bar_only(self):
        # The two hidden buttons of the template are not there for a reader to tab to.
        self.assertEqual(self.m.frame.getRole(), pyatspi.ROLE_FRAME)
        self.assertCountEqual([c.getRole() for c in children(self.m.frame)],
                              [pyatspi.ROLE_IMAGE, pyatspi.ROLE_MENU_BAR, pyatspi.ROLE_SCROLL_BAR])
        picture = child_with_role(self.m.frame, pyatspi.ROLE_IMAGE)
        self.assertEqual(picture.name, "Magnified picture")
        self.assertEqual(picture.childCount, 0)
        self.assertRegex(picture.description, r"^x1: \d+ x \d+ pixels of the screen from -?\d+, -?\d+$")
        bar = child_with_role(self.m.frame, pyatspi.ROLE_SCROLL_BAR)
        self.assertEqual(bar.name, "Magnification")
        value = bar.queryValue()
        self.assertEqual((value.minimumValue, value.currentValue, value.maximumValue), (1, 1, 16))

    def test_the_bar_holds_every_menu_and_items_are_named_without_their_keys(self):
        bar = self.m.bar()
        menus = [m for m in children(bar) if m.getRole() == pyatspi.ROLE_MENU_ITEM]
        self.assertEqual([m.name for m in menus], ["File", "Edit", "View", "Help"])
        items = [i for m in menus for i in children(m.getChildAtIndex(0)) if i.getRole() == pyatspi.ROLE_MENU_ITEM]
        for item in items:
            self.assertNotIn("\t", item.name)
        refresh = next(i for i in items if i.name == "Refresh")
        self.assertEqual(refresh.queryAction().getKeyBinding(0), "F5")

    def test_each_way_of_changing_the_factor_reaches_the_program_and_sends_a_value_change(self):
        bar = child_with_role(self.m.frame, pyatspi.ROLE_SCROLL_BAR)
        picture = child_with_role(self.m.frame, pyatspi.ROLE_IMAGE)
        events = []

        def heard(event):
            if event.source.name == "Magnification":
                events.append(event.source.queryValue().currentValue)

        pyatspi.Registry.registerEventListener(heard, "object:property-change:accessible-value")
        self.addCleanup(pyatspi.Registry.deregisterEventListener, heard, "object:property-change:accessible-value")
        cases = [
            ("the keypad's plus on the window",
             lambda: pyatspi.Registry.generateKeyboardEvent(0xFFAB, None, pyatspi.KEY_SYM), 2),
            ("the bar's increase action", lambda: bar.queryAction().doAction(0), 3),
            ("a reader setting the value", lambda: setattr(bar.queryValue(), "currentValue", 5), 5),
            ("the bar's decrease action", lambda: bar.queryAction().doAction(1), 4),
        ]
        for why, change, factor in cases:
            with self.subTest(why):
                events.clear()
                change()
                end = time.monotonic() + DEADLINE
                while factor not in events and time.monotonic() < end:
                    spin(0.1)
                self.assertIn(factor, events)
                # The program itself took the step: the title and the picture say the new factor.
                self.assertTrue(self.m.frame.name.endswith(f"x{factor}"), self.m.frame.name)
                self.assertTrue(picture.description.startswith(f"x{factor}:"), picture.description)


class DialogsTest(unittest.TestCase):
    def setUp(self):
        self.m = Magnifier()

    def tearDown(self):
        self.assertEqual(self.m.close(), 0)

    def test_about_is_a_dialog_whose_link_has_the_link_role_and_opens_on_its_action(self):
        self.m.choose("Help", "About...")
        box = self.m.dialog("About Orbisk")
        self.assertEqual(box.getRole(), pyatspi.ROLE_DIALOG)
        controls = [c for area in children(box) for c in children(area)]
        for c in controls:
            self.assertTrue(c.name, f"an unnamed {c.getRoleName()}")
        link = next(c for c in controls if c.getRole() == pyatspi.ROLE_LINK)
        self.assertEqual(link.name, "https://www.example.com/orbisk")
        self.assertTrue(link.getState().contains(pyatspi.STATE_FOCUSABLE))
        action = link.queryAction()
        self.assertEqual([action.getName(i) for i in range(action.nActions)], ["activate"])
        action.doAction(0)
        self.assertEqual(wait_for(self.m.opened_links, "the opener"), ["https://www.example.com/orbisk"])

    def test_preferences_is_a_dialog_of_named_controls(self):
        self.m.choose("Edit", "Preferences")
        box = self.m.dialog("Orbisk Preferences")
        self.assertEqual(box.getRole(), pyatspi.ROLE_DIALOG)
        controls = [c for area in children(box) for c in children(area)]
        self.assertIn(pyatspi.ROLE_COMBO_BOX, [c.getRole() for c in controls])
        for c in controls:
            self.assertTrue(c.name, f"an unnamed {c.getRoleName()}")


if __name__ == "__main__":
    if not ORBISK or not os.environ.get("DISPLAY"):
        print("usage: accessible_tree_test.py ORBISK, on an X display", file=sys.stderr)
        sys.exit(2)
    result = unittest.main(exit=False, verbosity=2).result
    sys.exit(0 if result.wasSuccessful() else 1)
