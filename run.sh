#!/usr/bin/env bash
# Builds Quorvex when needed and starts it, opening the model given on the command line.
#   ./run.sh [model.qx1]
set -eu
cd "$(dirname "$(readlink -f "$0")")"
root=$PWD
. scripts/setup.sh
qx_install_packages
qx_build quorvex
cd "$OLDPWD"
exec "$root/build/src/app/quorvex" "$@"
