#!/usr/bin/python3
"""A stand-in for systemd's user manager on the session bus of a tests/e2e/gnome/run session.

On a GNOME session that systemd runs, IBus is the user unit org.freedesktop.IBus.session.GNOME.service, which
gnome-session starts once GNOME Shell is up; GNOME Shell asks the user manager whether that unit exists and, when
it does, leaves IBus to it. Without an answer GNOME Shell 43 starts ibus-daemon itself, through a fork whose child
runs JavaScript, and that child now and then hangs before it starts the daemon, which leaves GNOME Shell hanging
too. This stand-in says that the unit exists (and no other), so that the run script starts ibus-daemon as the unit
does.

    user-manager.py UNIT...     owns org.freedesktop.systemd1 until it is ended; prints "ready" once it does
"""

import sys

from gi.repository import Gio, GLib

_XML = """
<node>
  <interface name="org.freedesktop.systemd1.Manager">
    <method name="GetUnit">
      <arg type="s" name="name" direction="in"/>
      <arg type="o" name="unit" direction="out"/>
    </method>
  </interface>
</node>
"""


def main(units):
    loop = GLib.MainLoop()
    interface = Gio.DBusNodeInfo.new_for_xml(_XML).interfaces[0]

    def on_call(connection, sender, path, iface, method, parameters, invocation):
        name = parameters.unpack()[0]
        if method == "GetUnit" and name in units:
            escaped = "".join(c if c.isalnum() else "_%02x" % ord(c) for c in name)
            invocation.return_value(GLib.Variant("(o)", ("/org/freedesktop/systemd1/unit/" + escaped,)))
        else:
            invocation.return_dbus_error("org.freedesktop.systemd1.NoSuchUnit", "Unit %s not loaded." % name)

    def on_bus(connection, name):
        connection.register_object("/org/freedesktop/systemd1", interface, on_call, None, None)

    def on_name(connection, name):
        print("ready", flush=True)

    def on_lost(connection, name):
        print("user-manager.py: cannot own %s" % name, file=sys.stderr)
        loop.quit()

    Gio.bus_own_name(Gio.BusType.SESSION, "org.freedesktop.systemd1", Gio.BusNameOwnerFlags.DO_NOT_QUEUE, on_bus,
                     on_name, on_lost)
    loop.run()
    return 1


if __name__ == "__main__":
    sys.exit(main(set(sys.argv[1:])))
