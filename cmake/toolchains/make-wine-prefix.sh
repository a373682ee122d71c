#!/bin/sh
# Sets up the Wine prefix PREFIX (make-wine-prefix.sh PREFIX) for the
# programs run-under-wine.sh runs, and waits until Wine has finished with
# it, so that the programs run in parallel find it complete. Mono and Gecko
# are not wanted: no dialog offers to install them.
set -eu
WINEPREFIX=$1
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine wineboot --init
wineserver --wait
