#!/bin/sh
# Runs an installed editor, without a display, on a small Pascal unit in a home folder of its
# own, until its live parse has put the unit's cache file somewhere; then ends it.
#   sh RunInstalledEditor.sh EDITOR HOME
# HOME must hold Probe.pas (unit Probe). Fails when no cache file is written under HOME's cache
# folder; it stops waiting early when one turns up beside the editor instead.
editor=$1
home=$2
cache="$home/.cache/quillborn/Cache/MSWINDOWS/Probe.JDO"
beside="$(dirname "$editor")/Cache"

env -u XDG_CACHE_HOME -u XDG_CONFIG_HOME -u XDG_DOCUMENTS_DIR HOME="$home" QT_QPA_PLATFORM=offscreen \
    "$editor" "$home/Probe.pas" >"$home/editor.log" 2>&1 &
pid=$!
# The first tick of the live parse comes after a second; the limit is for slow sanitizer builds.
# It is kept by the clock, not by a count of rounds that a loaded machine stretches, and well
# within ctest's limit for the whole test (300 s), so that an editor that never writes fails
# with the message below, not killed by ctest without it.
deadline=$(($(date +%s) + 120))
while [ ! -f "$cache" ] && [ ! -e "$beside" ] && kill -0 "$pid" 2>/dev/null && [ "$(date +%s)" -lt "$deadline" ]; do
    sleep 0.1
done
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
if [ ! -f "$cache" ]; then
    echo "the editor wrote no cache file at $cache"
    cat "$home/editor.log"
    exit 1
fi
