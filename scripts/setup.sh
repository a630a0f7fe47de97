# Sourced by run.sh and test.sh: installs the Debian packages the build needs when one is missing,
# then configures and builds in ./build.

QX_PACKAGES="cmake ninja-build g++ pkg-config ccache qt6-base-dev qt6-charts-dev libqt6opengl6-dev libgl1-mesa-dev libgtest-dev
libgmock-dev libbenchmark-dev xvfb xauth locales python3-ezdxf
gdal-bin python3-numpy python3-vtk9
hp2xx imagemagick poppler-utils"

qx_missing_packages() {
    local p missing=""
    for p in $QX_PACKAGES; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
    done
    echo "$missing"
}

qx_install_packages() {
    local missing
    missing=$(qx_missing_packages)
    [ -z "$missing" ] && return 0
    echo "Installing:$missing"
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1; then sudo="sudo"; else
            echo "These packages are missing and installing them needs root:$missing" >&2
            return 1
        fi
    fi
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q || return 1
    # shellcheck disable=SC2086
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing || return 1
}

# A decimal-comma locale, so the tests can show that number text never follows the locale.
qx_comma_locale() {
    locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$' && return 0
    [ "$(id -u)" -eq 0 ] || return 0
    localedef -i de_DE -f UTF-8 de_DE.UTF-8 >/dev/null 2>&1 || true
}

qx_build() {
    local target=${1:-all}
    if [ ! -f build/build.ninja ]; then
        cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo || return 1
    fi
    cmake --build build --target "$target" || return 1
}
