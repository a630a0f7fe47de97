#!/usr/bin/env bash
# Builds Quorvex with its tests and runs every test; ends with the line "N passed, N failed"
# (and ", N skipped" when tests were skipped).
set -u
cd "$(dirname "$(readlink -f "$0")")"
. scripts/setup.sh
qx_install_packages || exit 1
qx_comma_locale
if ! qx_build all; then
    echo "build failed"
    exit 1
fi
log=build/ctest.log
ctest --test-dir build --output-on-failure -j "$(nproc)" 2>&1 | tee "$log"
rc=${PIPESTATUS[0]}
summary=$(grep -E '[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
if [ -z "$summary" ]; then
    echo "0 passed, 0 failed"
    exit 1
fi
failed=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$summary")
total=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\2/' <<<"$summary")
# Skipped tests (listed by ctest as "(Skipped)") count as neither passed nor failed.
skipped=$(grep -cE '^[[:space:]]*[0-9]+ - .* \(Skipped\)$' "$log")
if [ "$skipped" -gt 0 ]; then
    echo "$((total - failed - skipped)) passed, $failed failed, $skipped skipped"
else
    echo "$((total - failed)) passed, $failed failed"
fi
[ "$rc" -eq 0 ] && [ "$failed" -eq 0 ]
