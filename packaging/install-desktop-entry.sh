#!/bin/sh
# Puts dont crash into your desktop's menu: a menu entry that starts the program in this folder,
# and its icon, both in your own data folder ($XDG_DATA_HOME, by default ~/.local/share). Nothing
# outside it is touched and no root is needed.
#   ./install-desktop-entry.sh            adds them (run it again after moving this folder)
#   ./install-desktop-entry.sh --remove   takes them away again
# They are share/applications/dont-crash.desktop and share/icons/hicolor/<size>/apps/dont-crash.png,
# the same files as in this folder's share/, with the menu entry pointing at this folder.
set -eu

here=$(CDPATH='' cd -- "$(dirname -- "$0")" && pwd -P)
program=$here/dont-crash

# XDG_DATA_HOME counts only when it is an absolute path; a relative one is ignored, as desktops do.
case ${XDG_DATA_HOME:-} in
/*) data=$XDG_DATA_HOME ;;
*)
    if [ -z "${HOME:-}" ]; then
        echo "install-desktop-entry: neither XDG_DATA_HOME nor HOME is set" >&2
        exit 1
    fi
    data=$HOME/.local/share
    ;;
esac
entry=$data/applications/dont-crash.desktop

# Prints its arguments as they are: some shells' echo reads a \ in a path as an escape.
say() {
    printf '%s\n' "$*"
}

# The icon's sizes, as this folder holds them.
sizes() {
    for icon in "$here"/share/icons/hicolor/*/apps/dont-crash.png; do
        [ -f "$icon" ] || continue
        size=${icon%/apps/dont-crash.png}
        echo "${size##*/}"
    done
}

# Menus and icon themes read the folders again when they change; update-desktop-database only
# exists where a desktop uses its cache.
refresh() {
    if [ -d "$data/icons/hicolor" ]; then
        touch "$data/icons/hicolor"
    fi
    if [ -d "$data/applications" ] && command -v update-desktop-database >/dev/null 2>&1; then
        update-desktop-database -q "$data/applications" 2>/dev/null || true
    fi
}

case ${1:-} in
--remove)
    rm -f "$entry"
    for size in $(sizes); do
        rm -f "$data/icons/hicolor/$size/apps/dont-crash.png"
    done
    refresh
    say "Removed the menu entry and the icon from $data"
    exit 0
    ;;
"") ;;
*)
    say "usage: $0 [--remove]" >&2
    exit 2
    ;;
esac

if [ ! -x "$program" ]; then
    say "install-desktop-entry: no program at $program" >&2
    exit 1
fi
# A menu entry's value is one line, so the path cannot hold a line break or another control
# character; and a % in it, though the desktop entry format lets Exec write it as %%, makes
# GLib's menus (GNOME's among them) look for a program named with the %% and drop the entry.
case $here in
*[[:cntrl:]%]*)
    say "install-desktop-entry: a menu entry cannot start a program in a folder whose path" \
        "holds % or a control character; move the folder elsewhere first: $here" >&2
    exit 1
    ;;
esac

# Exec takes the program's path as one quoted argument, in which ", `, $ and \ are escaped; the
# value as a whole then escapes every \ once more, as every string value does. TryExec is a plain
# string: a menu hides the entry once the program is gone.
exec_value=$(printf '%s\n' "$program" |
    sed -e 's/[\\"`$]/\\&/g' -e 's/\\/\\\\/g' -e 's/.*/"&"/')
try_exec_value=$(printf '%s\n' "$program" | sed -e 's/\\/\\\\/g')

mkdir -p "$data/applications"
for size in $(sizes); do
    mkdir -p "$data/icons/hicolor/$size/apps"
    cp "$here/share/icons/hicolor/$size/apps/dont-crash.png" \
        "$data/icons/hicolor/$size/apps/dont-crash.png"
done
# The values reach awk through its environment, so no character of the path is read as a pattern
# or a command; the entry appears whole or not at all.
EXEC_VALUE=$exec_value TRY_EXEC_VALUE=$try_exec_value awk '
    /^Exec=/ {
        print "TryExec=" ENVIRON["TRY_EXEC_VALUE"]
        print "Exec=" ENVIRON["EXEC_VALUE"]
        next
    }
    { print }' "$here/share/applications/dont-crash.desktop" >"$entry.new"
mv "$entry.new" "$entry"
refresh
say "Added dont crash to the menu: $entry, starting $program"
say "To take it away again: $here/install-desktop-entry.sh --remove"
