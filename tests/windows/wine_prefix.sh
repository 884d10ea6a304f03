#!/usr/bin/env bash
# The throwaway Wine prefix of the Windows suite: `start` makes it (once) and keeps one
# wineserver alive for the suite, so that each test need not wait for one to start and stop;
# `stop` ends it. WINEPREFIX names the prefix.
set -euo pipefail
: "${WINEPREFIX:?}"
log=$WINEPREFIX.log

case $1 in
start)
    mkdir -p "$WINEPREFIX"
    # Wine's helper processes outlive this script: they must not hold its output open. A
    # server still running from an interrupted suite serves as well as a new one.
    wineserver -p </dev/null >>"$log" 2>&1 || true
    if [[ ! -f $WINEPREFIX/system.reg ]]; then
        wineboot -i </dev/null >>"$log" 2>&1 || { cat "$log" >&2; exit 1; }
    fi
    ;;
stop) wineserver -k || true ;;
*) echo "usage: $0 start|stop" >&2; exit 2 ;;
esac
