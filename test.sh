#!/usr/bin/env bash
# Builds Quorvex with its tests and runs every test; ends with the line "N passed, N failed"
# (and ", N skipped" when tests were skipped).
set -u
cd "$(dirname "$(readlink -f "$0")")"
. scripts/setup.sh
checkout_before=$(qx_checkout_entries)
qx_install_packages || exit 1
qx_comma_locale
if ! qx_build all; then
    echo "build failed"
    exit 1
fi
# Every CMake package the configure step found must come from the package list (or its
# dependencies), or a fresh machine would fail where this one passes.
qx_check_cmake_packages build/CMakeCache.txt "$QX_PACKAGES"
pkg_rc=$?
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
if [ "$pkg_rc" -ne 0 ]; then
    echo "package check failed"
    failed=$((failed + 1)) total=$((total + 1))
fi

# The fuzz targets of the file readers (clang build in ./build-fuzz): each over its corpus, then
# fuzzed for a while. Skipped when clang with libFuzzer is not available.
. fuzz/stage.sh
if qx_fuzz_available; then
    if qx_fuzz_build; then
        if ! qx_check_cmake_packages build-fuzz/CMakeCache.txt "$QX_PACKAGES $QX_FUZZ_PACKAGES"; then
            echo "package check failed"
            failed=$((failed + 1)) total=$((total + 1))
        fi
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

# The run leaves nothing in the checkout: each file it made or changed outside the build folders is
# named and counted as a failure.
while IFS= read -r entry; do
    [ -n "$entry" ] || continue
    case ${entry:0:2} in
        '??' | '!!') echo "left in the checkout by this run: ${entry:3}" ;;
        *) echo "changed in the checkout by this run: ${entry:3}" ;;
    esac
    failed=$((failed + 1)) total=$((total + 1))
done < <(LC_ALL=C comm -13 <(printf '%s\n' "$checkout_before") <(qx_checkout_entries))

# Skipped tests (listed by ctest as "(Skipped)") count as neither passed nor failed.
skipped=$(cat "$log" ${flog:+"$flog"} 2>/dev/null | grep -cE '^[[:space:]]*[0-9]+ - .* \(Skipped\)$')
if [ "$skipped" -gt 0 ]; then
    echo "$((total - failed - skipped)) passed, $failed failed, $skipped skipped"
else
    echo "$((total - failed)) passed, $failed failed"
fi
[ "$rc" -eq 0 ] && [ "$failed" -eq 0 ]
