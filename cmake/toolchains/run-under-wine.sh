#!/bin/sh
# Runs a Windows program under Wine: run-under-wine.sh PREFIX PROGRAM [ARG...].
# PREFIX is the build tree's own Wine prefix, which the wine_prefix test sets
# up (make-wine-prefix.sh); Wine's debugging messages are off, its errors
# (a failure to start included) go to standard error as they are.
set -eu
WINEPREFIX=$1
shift
export WINEPREFIX WINEDEBUG=-all
exec wine "$@"
