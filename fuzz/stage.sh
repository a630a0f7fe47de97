# Sourced by test.sh and fuzz/run.sh: the clang build of the fuzz targets in ./build-fuzz.

QX_FUZZ_PACKAGES="clang libclang-rt-14-dev"

# The sanitizers' settings for a run (an allocation above 256 MB fails as on a machine without the
# memory: fuzz_support.cpp); the scratch folders go to memory when it is there.
qx_fuzz_env() {
    export ASAN_OPTIONS=allocator_may_return_null=1:detect_leaks=1
    export UBSAN_OPTIONS=print_stacktrace=1
    if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
}

# True when clang can build a libFuzzer target; installs the two packages first when they are
# missing and we may install.
qx_fuzz_available() {
    local p missing=""
    for p in $QX_FUZZ_PACKAGES; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
    done
    if [ -n "$missing" ] && [ "$(id -u)" -eq 0 ]; then
        # shellcheck disable=SC2086
        env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing >/dev/null 2>&1 ||
            { env DEBIAN_FRONTEND=noninteractive apt-get update -q >/dev/null 2>&1 &&
                  env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing \
                      >/dev/null 2>&1; }
    fi
    command -v clang++ >/dev/null 2>&1 || return 1
    local probe
    probe=$(mktemp -d) || return 1
    printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' \
        >"$probe/probe.cpp"
    clang++ -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" >/dev/null 2>&1
    local rc=$?
    rm -rf "$probe"
    return $rc
}

qx_fuzz_build() {
    if ! qx_fuzz_available; then
        echo "clang with libFuzzer is not available" >&2
        return 1
    fi
    if [ ! -f build-fuzz/build.ninja ]; then
        cmake -S fuzz -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null || return 1
    fi
    cmake --build build-fuzz || return 1
}
