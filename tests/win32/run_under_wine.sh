#!/bin/sh
# Runs a Windows program under wine64 in the prefix WINEPREFIX names. The
# prefix is made once (under a lock, tests run in parallel) with the null
# graphics driver, so windows work without a display.
set -eu
: "${WINEPREFIX:?set WINEPREFIX}"
wine=${VYK_WINE64:-}
if [ -z "$wine" ]; then
  if [ -x /usr/lib/wine/wine64 ]; then wine=/usr/lib/wine/wine64; else wine=wine64; fi
fi
wineserver=$(dirname "$wine")/wineserver
[ -x "$wineserver" ] || wineserver=wineserver
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=d;mshtml=d"
mkdir -p "$(dirname "$WINEPREFIX")"
(
  flock 9
  if [ ! -f "$WINEPREFIX/.vyk-ready" ]; then
    "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
    # Programs started while the prefix was being made keep the old driver:
    # wait until they and the server are gone.
    "$wineserver" -w
    touch "$WINEPREFIX/.vyk-ready"
  fi
) 9>"$WINEPREFIX.lock"
exec "$wine" "$@"
