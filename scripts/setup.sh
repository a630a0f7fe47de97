# Sourced by run.sh and test.sh: installs the Debian packages the build needs when one is missing,
# then configures and builds in ./build.

QX_PACKAGES="cmake ninja-build g++ pkg-config ccache qt6-base-dev qt6-charts-dev libqt6opengl6-dev libgl1-mesa-dev libgtest-dev
libgmock-dev libbenchmark-dev xvfb xauth locales python3-ezdxf
gdal-bin python3-numpy python3-vtk9
hp2xx imagemagick poppler-utils
libfuse3-dev fuse3 libsodium-dev"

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

# What the checkout holds outside the build folders (build*/), sorted, one entry a line: its files
# with their state by git ("?? " new, "!! " ignored, " M " changed ...), or where git or its
# repository is missing, every file as "?? " and its path.
qx_checkout_entries() {
    if command -v git >/dev/null 2>&1 && git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git status --porcelain --untracked-files=all --ignored=matching | grep -vE '^.. "?build[^/]*/'
    else
        find . \( -path './build*' -type d \) -prune -o -path ./.git -prune -o -type f -print | sed 's|^\./|?? |'
    fi | LC_ALL=C sort
}

qx_build() {
    local target=${1:-all}
    if [ ! -f build/build.ninja ]; then
        cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo || return 1
    fi
    cmake --build build --target "$target" || return 1
}

# Checks that every CMake package a configure step found comes from a Debian package of the given
# list or from one of their dependencies, so a machine that happens to hold more packages than the
# list cannot hide a missing install step. A package found is a <Name>_DIR entry of the cache whose
# folder holds a *Config.cmake or *-config.cmake; its file is <Name>Config.cmake or
# <name>-config.cmake where there is one (other packages may add their plugins' files to the same
# folder), else each such file of the folder. A file no Debian package owns is named on a note line.
#   qx_check_cmake_packages CMAKECACHE "PACKAGE..."
qx_check_cmake_packages() {
    local cache=$1 list=$2
    if ! command -v dpkg >/dev/null 2>&1 || ! command -v apt-cache >/dev/null 2>&1; then
        echo "package check skipped: dpkg is not on this machine"
        return 0
    fi
    [ -f "$cache" ] || { echo "package check: $cache is missing"; return 1; }
    local name dir file lower files=()
    while IFS='=' read -r name dir; do
        name=${name%%:*} name=${name%_DIR}
        [ -d "$dir" ] || continue
        lower=$(tr '[:upper:]' '[:lower:]' <<<"$name")
        if [ -f "$dir/${name}Config.cmake" ]; then files+=("$dir/${name}Config.cmake")
        elif [ -f "$dir/${lower}-config.cmake" ]; then files+=("$dir/${lower}-config.cmake")
        else
            for file in "$dir"/*Config.cmake "$dir"/*-config.cmake; do
                [ -f "$file" ] && files+=("$file")
            done
        fi
    done < <(grep -E '^[A-Za-z0-9_.+-]+_DIR:[A-Z]+=' "$cache" | sort -u)
    [ ${#files[@]} -eq 0 ] && { echo "package check: no CMake package found in $cache"; return 0; }

    # Owners of all files in one dpkg call ("pkg1:arch, pkg2: /path"); on merged /usr a file may be
    # known to dpkg under its resolved spelling only.
    local owners line path real
    owners=$(dpkg -S "${files[@]}" 2>/dev/null)
    local closure
    # shellcheck disable=SC2086
    closure=$(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
        --no-replaces --no-enhances $list 2>/dev/null | grep -v '^[[:space:]<]' | sed 's/:.*//')
    closure=$(printf '%s\n' $list $closure | sort -u)

    local rc=0 pkg ok who checked=0 indirect=""
    for file in "${files[@]}"; do
        line=$(awk -v f="$file" '{ n = index($0, ": /"); if (n && substr($0, n + 2) == f) { print; exit } }' \
            <<<"$owners")
        if [ -z "$line" ]; then
            real=$(readlink -f "$file")
            [ "$real" != "$file" ] && line=$(dpkg -S "$real" 2>/dev/null | head -n 1)
        fi
        if [ -z "$line" ]; then
            echo "note: $file belongs to no Debian package; not checked"
            continue
        fi
        who=${line%%: /*}
        checked=$((checked + 1))
        ok=0
        for pkg in ${who//,/ }; do
            pkg=${pkg%%:*}
            grep -qxF -- "$pkg" <<<"$closure" || continue
            ok=1
            grep -qw -- "$pkg" <<<"$list" || indirect="$indirect $pkg"
        done
        if [ "$ok" -eq 0 ]; then
            echo "package check: $(sed -E 's/:[a-z0-9]+//g' <<<"$who") owns $file but is neither in the package list nor among its dependencies"
            rc=1
        fi
    done
    [ -n "$indirect" ] && indirect=$(printf '%s\n' $indirect | sort -u | tr '\n' ' ')
    [ "$rc" -eq 0 ] && echo "package check: the $checked CMake package files of $cache come from the package" \
        "list${indirect:+ (through its dependencies: ${indirect% })}"
    return $rc
}
