#!/bin/bash
# One GUI journey in a private desktop session. Run it inside a virtual
# display and its own session bus:
#
#   xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- tests/gui/session.sh wallet
#
# VORLIX_CLIENT names the program (default: vorlix_client of ./build),
# VORLIX_GUI_SHOTS the folder for the screenshots (default: a temporary one).
set -euo pipefail

journey=${1:?usage: session.sh <journey>}
here=$(cd "$(dirname "$0")" && pwd)
script="$here/journey_${journey}.py"
[ -f "$script" ] || { echo "no journey named '$journey'" >&2; exit 2; }

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
export HOME="$root/home"
export XDG_RUNTIME_DIR="$root/runtime"
export XDG_CONFIG_HOME="$HOME/.config"
export XDG_CACHE_HOME="$HOME/.cache"
export XDG_DATA_HOME="$HOME/.local/share"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export VORLIX_CLIENT=${VORLIX_CLIENT:-$here/../../build/vorlix_client}
export VORLIX_GUI_SHOTS=${VORLIX_GUI_SHOTS:-$root/shots}
export VORLIX_GUI_WORK="$root/work"
mkdir -p "$VORLIX_GUI_SHOTS" "$VORLIX_GUI_WORK"
# A journey stays on this machine: vorlix_gui.py starts the client and the
# local server with the loopback guard on and every service address that the
# journey does not give at a closed loopback port (loopback_env.py), and fails
# the journey when the client's log shows a refused address.
export VORLIX_LOOPBACK_ONLY=1

# Services that the session bus starts (the settings store, the
# accessibility bus) must see the private home too, never the real one.
dbus-update-activation-environment HOME XDG_RUNTIME_DIR XDG_CONFIG_HOME XDG_CACHE_HOME \
  XDG_DATA_HOME DISPLAY XAUTHORITY 2>/dev/null || true

# GTK 3 loads the accessibility bridge by itself once this is on.
gsettings set org.gnome.desktop.interface toolkit-accessibility true
[ "$(gsettings get org.gnome.desktop.interface toolkit-accessibility)" = true ] || { echo "accessibility could not be switched on" >&2; exit 1; }

# Debian's own Python: dogtail lives there.
exec /usr/bin/python3 "$script"
