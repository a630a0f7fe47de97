#!/bin/sh
# Runs the given test programs with a gtest filter as the unprivileged user "nobody" when started by
# root; skipped (77) otherwise, where the tests ran unprivileged already.
#   run_unprivileged.sh PROGRAM... FILTER
[ "$(id -u)" -eq 0 ] || exit 77
command -v setpriv >/dev/null 2>&1 || exit 77
filter=$(eval echo "\${$#}")
as_nobody() { setpriv --reuid=65534 --regid=65534 --clear-groups env HOME=/tmp XDG_RUNTIME_DIR= "$@"; }
# A build in a folder the unprivileged user cannot reach cannot be run that way.
as_nobody test -x "$1" || exit 77
status=0
while [ $# -gt 1 ]; do
    as_nobody "$1" --gtest_filter="$filter" || status=1
    shift
done
exit $status
