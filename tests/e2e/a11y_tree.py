#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Reads the window Form1 of the running program from the accessibility bus (AT-SPI) and prints
one line per node that a screen reader would announce, tab-separated:

    KIND  ROLE  NAME  DESCRIPTION  LABELLED-BY

KIND is edit, label or chart; LABELLED-BY the names of the nodes that the node's labelled-by
relation points to, joined by " | ". Waits up to the given seconds for the program to appear on
the bus.

Then, step by step, what the further arguments ask, as a user of a screen reader would do it:
"set:NAME=TEXT" types TEXT into the edit box NAME, "press:NAME" presses the button NAME, and
"chart:KIND" prints the chart's line again under KIND once a second has passed.

Usage: a11y_tree.py APPLICATION [SECONDS [STEP ...]]
"""
import sys
import time

import pyatspi

FIELDS_SEPARATOR = "\t"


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


def main():
    application = sys.argv[1]
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 20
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
            time.sleep(1)
            print_node(what, chart)
    return 0


def named(window, roles, name):
    for node in descendants(window):
        if node.getRole() in roles and node.name == name:
            return node
    raise LookupError(f"no node named {name!r}")


if __name__ == "__main__":
    sys.exit(main())
