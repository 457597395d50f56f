#!/usr/bin/python3
"""Reads a running program's controls over the accessibility bus (AT-SPI), as
a screen reader does.  A control is picked by its role and accessible name.

  accessible.py has    APP ROLE NAME              waits until the control exists
  accessible.py expect APP ROLE NAME FIELD VALUE  waits until its FIELD is VALUE
  accessible.py get    APP ROLE NAME FIELD        prints its FIELD
  accessible.py dump   APP                        prints role|name|description of every node

FIELD is description, text (what a text field shows), width (in pixels),
focused or checked (yes or no).
Every wait ends after SETWICK_A11Y_TIMEOUT seconds (default 20) with status 1
and what was seen.  The library caches what it has read, so every look
starts from a cleared cache.
"""

import os
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

TIMEOUT = float(os.environ.get("SETWICK_A11Y_TIMEOUT", "20"))
STATES = {"focused": Atspi.StateType.FOCUSED, "checked": Atspi.StateType.CHECKED}


def application(name):
    desktop = Atspi.get_desktop(0)
    desktop.clear_cache()
    for index in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(index)
        if app is not None and app.get_name() == name:
            app.clear_cache()
            return app
    return None


def nodes(node):
    yield node
    for index in range(node.get_child_count()):
        child = node.get_child_at_index(index)
        if child is not None:
            yield from nodes(child)


def find(app_name, role, name):
    app = application(app_name)
    if app is None:
        return None
    for node in nodes(app):
        if node.get_role_name() == role and node.get_name() == name:
            return node
    return None


def field(node, which):
    if which == "description":
        return node.get_description() or ""
    if which == "text":
        text = node.get_text_iface()
        return text.get_text(0, text.get_character_count()) if text else ""
    if which == "width":
        return str(node.get_component_iface().get_extents(Atspi.CoordType.WINDOW).width)
    if which in STATES:
        return "yes" if node.get_state_set().contains(STATES[which]) else "no"
    raise SystemExit(f"no such field: {which}")


def dump(app_name):
    app = application(app_name)
    if app is None:
        return f"{app_name} is not on the accessibility bus"
    return "\n".join(f"{n.get_role_name()}|{n.get_name()}|{n.get_description() or ''}" for n in nodes(app))


def wait_for(look, describe):
    """Calls look() until it returns something other than None."""
    deadline = time.monotonic() + TIMEOUT
    while True:
        try:
            result = look()
        except GLib.Error:
            result = None  # the program is still setting itself up, or going
        if result is not None:
            return result
        if time.monotonic() > deadline:
            sys.stderr.write(describe() + "\n")
            sys.exit(1)
        time.sleep(0.1)


def main(args):
    if len(args) < 2:
        raise SystemExit(__doc__)
    command, app_name, rest = args[0], args[1], args[2:]
    if command == "dump":
        print(dump(app_name))
        return
    role, name = rest[0], rest[1]

    def missing():
        return f"no {role} named {name!r}; the tree:\n{dump(app_name)}"

    if command == "has":
        wait_for(lambda: find(app_name, role, name), missing)
    elif command == "get":
        print(field(wait_for(lambda: find(app_name, role, name), missing), rest[2]))
    elif command == "expect":
        which, wanted = rest[2], rest[3]
        seen = [None]

        def look():
            node = find(app_name, role, name)
            if node is None:
                return None
            seen[0] = field(node, which)
            return True if seen[0] == wanted else None

        def wrong():
            if seen[0] is None:
                return missing()
            return f"the {which} of the {role} {name!r} is {seen[0]!r}, expected {wanted!r}"

        wait_for(look, wrong)
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
