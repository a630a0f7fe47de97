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

# The fuzz targets of the file readers (clang build in ./build-fuzz): each over its corpus, then
# fuzzed for a while. Skipped when clang with libFuzzer is not available.
. fuzz/stage.sh
if qx_fuzz_available; then
    if qx_fuzz_build; then
        qx_fuzz_env
        flog=build-fuzz/ctest.log
        ctest --test-dir build-fuzz --output-on-failure -j "$(nproc)" 2>&1 | tee "$flog"
        [ "${PIPESTATUS[0]}" -eq 0 ] || rc=1
        fsummary=$(grep -E '[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$flog" | tail -n 1)
        if [ -n "$fsummary" ]; then
            failed=$((failed + $(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$fsummary")))
            total=$((total + $(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\2/' <<<"$fsummary")))
        else
            failed=$((failed + 1)) total=$((total + 1))
        fi
    else
        echo "fuzz build failed"
        failed=$((failed + 1)) total=$((total + 1))
    fi
else
    echo "fuzz stage skipped: clang with libFuzzer is not available"
fi


# Skipped tests (listed by ctest as "(Skipped)") count as neither passed nor failed.
skipped=$(cat "$log" ${flog:+"$flog"} 2>/dev/null | grep -cE '^[[:space:]]*[0-9]+ - .* \(Skipped\)$')
if [ "$skipped" -gt 0 ]; then
    echo "$((total - failed - skipped)) passed, $failed failed, $skipped skipped"
else
    echo "$((total - failed)) passed, $failed failed"
fi
[ "$rc" -eq 0 ] && [ "$failed" -eq 0 ]
