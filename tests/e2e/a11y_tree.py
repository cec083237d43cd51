#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Reads the window Form1 of the running program from the accessibility bus (AT-SPI) and prints
one line per node that a screen reader would announce, tab-separated:

    KIND  ROLE  NAME  DESCRIPTION  LABELLED-BY

KIND is edit, label or chart; LABELLED-BY the names of the nodes that the node's labelled-by
relation points to, joined by " | ". Waits up to the given seconds (as on an idle machine) for
the program to appear on the bus.

Then, step by step, what the further arguments ask, as a user of a screen reader would do it:
"set:NAME=TEXT" types TEXT into the edit box NAME, "press:NAME" presses the button NAME, and
"chart:KIND" prints the chart's line again under KIND once its description has changed (or
the seconds have passed).

And as a user of a screen reader would hear it: "keys:KEYS" presses the keys KEYS (xdotool's
names, blank-separated) on the X display, "click:NAME" clicks the button NAME with the mouse,
and "heard:KIND" prints, under KIND, what a screen reader says of the events since the last
step as Orca does: a new accessible description of the object that has the focus, one line
each, tab-separated (once something has been heard and nothing more for a while, or the
seconds have passed):

    KIND  heard  ROLE  NAME  DESCRIPTION

The short waits between steps grow with the machine's pace, EULER_E2E_PACE in tenths (10 as on
an idle machine, 27 for 2.7 times slower), as the shell scripts' waits do.

Usage: a11y_tree.py APPLICATION [SECONDS [STEP ...]]
"""
import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

FIELDS_SEPARATOR = "\t"
PACE = max(1.0, int(os.environ.get("EULER_E2E_PACE", "10")) / 10)


def labelled_by(node):
    names = []
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            names += [relation.getTarget(i).name for i in range(relation.getNTargets())]
    return names


def print_node(kind, node):
    """The line of one node: what a screen reader says of it."""
    print(FIELDS_SEPARATOR.join(
        [kind, node.getRoleName(), node.name, node.description, " | ".join(labelled_by(node))]))
    sys.stdout.flush()


def descendants(node):
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is None:
            continue
        yield child
        yield from descendants(child)


def find_window(application, title, seconds):
    end = time.monotonic() + seconds
    while True:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is None or app.name != application:
                continue
            for window in (app.getChildAtIndex(j) for j in range(app.childCount)):
                if window is not None and window.name == title:
                    return window
        if time.monotonic() > end:
            return None
        time.sleep(0.2)


def chart_of(window):
    """Chart1: the one node of the window that is neither an edit box, a label nor a button
    and that stands among the controls (a child of the panel that holds them all)."""
    controls = [node for node in descendants(window)
                if node.getRole() in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY)]
    if not controls:
        return None
    panel = controls[0].parent
    others = [panel.getChildAtIndex(i) for i in range(panel.childCount)]
    others = [node for node in others if node is not None and node.getRole() not in (
        pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY, pyatspi.ROLE_LABEL, pyatspi.ROLE_PUSH_BUTTON)]
    return others[0] if len(others) == 1 else None


class Listener:
    """The description changes that reach the accessibility bus, as a screen reader gets them.
    Orca speaks a new description (the event's text) of its locus of focus, the object that
    last had the focus."""

    def __init__(self):
        self.heard = []
        self.focus = None
        pyatspi.Registry.registerEventListener(
            self.on_event, "object:property-change:accessible-description",
            "object:state-changed:focused")

    def on_event(self, event):
        if event.type.startswith("object:state-changed:focused"):
            if event.detail1:
                self.focus = event.source
            return
        # Qt 6.4 sends the object itself, not the text, with the change: the text is what the
        # object describes itself as when the event comes.
        text = event.any_data if isinstance(event.any_data, str) else event.source.description
        if event.source == self.focus and text:
            self.heard.append((event.source.getRoleName(), event.source.name, text))

    def pump(self, seconds):
        """Lets the events of the next seconds arrive."""
        context = GLib.MainContext.default()
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            while context.pending():
                context.iteration(False)
            time.sleep(0.02)

    def pump_until_quiet(self, seconds):
        """Lets the events arrive until something has been heard and then nothing more for
        half a second at the machine's pace, or until the seconds have passed."""
        end = time.monotonic() + seconds
        count = -1
        while time.monotonic() < end and (not self.heard or len(self.heard) != count):
            count = len(self.heard)
            self.pump(0.5 * PACE)

    def take(self):
        heard, self.heard = self.heard, []
        return heard


def main():
    application = sys.argv[1]
    seconds = (float(sys.argv[2]) if len(sys.argv) > 2 else 20) * PACE
    window = find_window(application, "Form1", seconds)
    if window is None:
        print(f"no window Form1 of {application} on the accessibility bus", file=sys.stderr)
        return 1
    for node in descendants(window):
        if node.getRole() in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY):
            print_node("edit", node)
        elif node.getRole() == pyatspi.ROLE_LABEL:
            print_node("label", node)
    chart = chart_of(window)
    if chart is not None:
        print_node("chart", chart)
        described = chart.description
    listener = Listener() if any(step.startswith("heard:") for step in sys.argv[3:]) else None
    if listener is not None:
        # The focus as it stands before the first step.
        for node in descendants(window):
            if node.getState().contains(pyatspi.STATE_FOCUSED):
                listener.focus = node
    for step in sys.argv[3:]:
        verb, _, what = step.partition(":")
        if verb == "set":
            name, _, text = what.partition("=")
            box = named(window, (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY), name)
            box.queryEditableText().setTextContents(text)
        elif verb == "press":
            button = named(window, (pyatspi.ROLE_PUSH_BUTTON,), what)
            button.queryAction().doAction(0)
        elif verb == "chart" and chart is not None:
            end = time.monotonic() + seconds
            while chart.description == described and time.monotonic() < end:
                time.sleep(0.1)
            described = chart.description
            print_node(what, chart)
        elif verb == "keys":
            for key in what.split():
                subprocess.run(["xdotool", "key", key], check=True)
                listener.pump(0.3 * PACE)
        elif verb == "click":
            button = named(window, (pyatspi.ROLE_PUSH_BUTTON,), what)
            extents = button.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            subprocess.run(["xdotool", "mousemove", str(extents.x + extents.width // 2),
                            str(extents.y + extents.height // 2), "click", "1"], check=True)
            listener.pump(0.3 * PACE)
        elif verb == "heard":
            listener.pump_until_quiet(seconds)
            for role, name, text in listener.take():
                print(FIELDS_SEPARATOR.join([what, "heard", role, name, text]))
            sys.stdout.flush()
    return 0


def named(window, roles, name):
    for node in descendants(window):
        if node.getRole() in roles and node.name == name:
            return node
    raise LookupError(f"no node named {name!r}")


if __name__ == "__main__":
    sys.exit(main())
