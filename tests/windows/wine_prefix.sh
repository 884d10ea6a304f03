#!/usr/bin/env bash
# The throwaway Wine prefix of one Windows of the suite: `start` makes it anew, a Windows of the
# kind that WINEARCH names (win32 or win64), and keeps one wineserver alive for the suite, so
# that each test need not wait for one to start and stop; `stop` ends it and removes the prefix.
# WINEPREFIX names the prefix, and XDG_RUNTIME_DIR the prefix's private runtime directory, made
# here.
set -euo pipefail
: "${WINEPREFIX:?}" "${WINEARCH:?}" "${XDG_RUNTIME_DIR:?}"
log=$WINEPREFIX.log

case $1 in
start)
    # A server still running from an interrupted suite would serve the old prefix.
    wineserver -k 2>/dev/null || true
    rm -rf "$WINEPREFIX" "$log" "$XDG_RUNTIME_DIR"
    mkdir -p "$WINEPREFIX"
    mkdir -m 0700 "$XDG_RUNTIME_DIR"
    # Wine's helper processes outlive this script: they must not hold its output open.
    wineboot -i </dev/null >>"$log" 2>&1 || { cat "$log" >&2; exit 1; }
    wineserver -w  # the registry is written out when the server ends
    # Wine records the kind of Windows it made; a wrong one would test the other Windows twice.
    arch=$(sed -n 's/^#arch=//p' "$WINEPREFIX/system.reg")
    [[ $arch == "$WINEARCH" ]] || { echo "a ${arch:-unknown} prefix was made, not $WINEARCH" >&2; exit 1; }
    wineserver -p </dev/null >>"$log" 2>&1
    ;;
stop)
    # The prefix goes with the suite (1.9 GB for the two), its log stays.
    wineserver -k || true
    rm -rf "$WINEPREFIX" "$XDG_RUNTIME_DIR"
    ;;
*) echo "usage: $0 start|stop" >&2; exit 2 ;;
esac
