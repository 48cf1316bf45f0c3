# Sourced by run.sh, test.sh and the scripts of the other targets: the Debian
# packages each part of the work needs, and the functions that make sure
# they are there. As root they install what is missing with apt-get; as
# another user they name the missing packages and stop.

# Runs an apt-get or dpkg command once no other of ours runs: the lanes
# may ask for packages side by side, and apt takes one at a time.
selvane_apt() { flock /var/lock/selvane-apt.lock "$@"; }

# Makes sure the packages named in "$@" are installed.
selvane_ensure_packages() {
  local missing=() pkg
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Selvane needs these Debian packages: ${missing[*]}" >&2
    echo "Install them with: sudo apt-get install ${missing[*]}" >&2
    exit 1
  fi
  echo "Installing: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  selvane_apt apt-get update -qq >/dev/null
  selvane_apt apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# Makes sure dpkg takes packages of the other architectures named in "$@"
# (arm64, i386).
selvane_ensure_architectures() {
  local arch added=0
  for arch in "$@"; do
    dpkg --print-foreign-architectures | grep -qx "$arch" && continue
    if [ "$(id -u)" -ne 0 ]; then
      echo "The $arch packages need the $arch architecture: sudo dpkg --add-architecture $arch && sudo apt-get update" >&2
      exit 1
    fi
    selvane_apt dpkg --add-architecture "$arch"
    added=1
  done
  [ "$added" -eq 0 ] || selvane_apt apt-get update -qq >/dev/null
}

# Unpacks the Debian source of package $1 into directory $2 (apt-get source),
# unless it is there already: for a target Debian has no build of a library
# for. deb-src lines like the system's deb lines are added where there are
# none. The version of the main archive is taken, the one whose source the
# mirrors keep.
selvane_fetch_source() {
  local pkg=$1 dir=$2 version
  if compgen -G "$dir/$pkg-*/" >/dev/null; then return 0; fi
  if ! grep -rqs '^Types:.*deb-src\|^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    if [ "$(id -u)" -ne 0 ]; then
      echo "The source of $pkg needs deb-src lines in the apt sources: add them and run apt-get update" >&2
      exit 1
    fi
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources >/etc/apt/sources.list.d/selvane-sources.sources
    selvane_apt apt-get update -qq >/dev/null
  fi
  selvane_ensure_packages dpkg-dev
  version=$(apt-cache showsrc "$pkg" | awk '$1 == "Version:" { print $2 }' | sort -V | head -1)
  mkdir -p "$dir"
  (cd "$dir" && apt-get source -qq "$pkg=$version" >/dev/null)
}

# What building Selvane needs; libx11-dev for the toolkit's handling of the X
# server's errors, libwayland-dev for its own hand-over of the picture to a
# Wayland compositor, libsdl2-ttf-dev and libfontconfig-dev for the text of its
# message box, with fonts-ipafont-gothic, the Japanese font it is set in (run.sh
# runs the program too), zlib1g-dev for the renderer's PNG pictures (linked
# statically), netpbm cuts the icon out of a rendered frame, dpkg-dev
# reads the package's dependencies off the programs, and strip-nondeterminism
# dates and orders the members of the zips (every package the same bytes
# from the same commit).
SELVANE_BUILD_PACKAGES=(g++ cmake make pkg-config libsdl2-dev libsdl2-ttf-dev libfontconfig-dev fonts-ipafont-gothic
  libx11-dev libwayland-dev zlib1g-dev netpbm dpkg-dev strip-nondeterminism)
# What its tests and benchmarks need on top: the test frameworks, and a
# virtual X server with a window manager and the tools that drive the window,
# and a font without Japanese for the box whose text its font cannot show;
# the checkers of the launcher, the AppStream metadata, the manual pages and
# the Debian package; MPFR, which the tests of the correctly rounded
# functions compare with; Python for the comparisons with the native build;
# stb_image, which decodes the renderer's pictures in its tests, and pngcheck,
# which checks their CRCs and zlib streams as stb_image does not; ffmpeg, which
# reads the renderer's video through a pipe; hyperfine for the renderer's
# benchmark; the xscreensaver daemon that runs the program as a hack, its
# settings' file format (xscreensaver-data) and the XML checker that reads
# our settings file against it; util-linux's setpriv, through which the
# daemon runs as a user of its own; sway, the headless compositor of the
# Wayland tests (run as a user of its own too), with Xwayland beside it, grim
# that reads its screen, wtype that types keys into it, and nlohmann's JSON
# for reading sway's tree of windows; and for the packages built again
# elsewhere, git that copies the sources, locales for a locale of another
# country (and util-linux's unshare for another host name), diffoscope that
# says where two packages differ.
SELVANE_TEST_PACKAGES=(googletest libgtest-dev libbenchmark-dev xvfb xauth openbox xdotool wmctrl x11-utils x11-apps
  fonts-dejavu-core desktop-file-utils appstream lintian groff-base man-db libmpfr-dev python3 libstb-dev pngcheck ffmpeg
  hyperfine xscreensaver xscreensaver-data libxml2-utils util-linux sway xwayland grim wtype nlohmann-json3-dev git
  locales diffoscope-minimal)
# The arm64 build (scripts/cross_check.sh): the cross compiler, GoogleTest and
# zlib for arm64 (multiarch) and qemu-user to run what it makes.
SELVANE_CROSS_ARCHITECTURES=(arm64)
SELVANE_CROSS_PACKAGES=(g++-aarch64-linux-gnu libgtest-dev:arm64 zlib1g-dev:arm64 qemu-user)
# The Windows builds (scripts/windows_check.sh): the mingw-w64 cross
# compilers, Wine with its 32-bit side (the i386 architecture), NSIS and
# icoutils for the installer and the icon, GoogleTest's source to build for
# Windows, and zlib built for Windows (both widths).
SELVANE_WINDOWS_ARCHITECTURES=(i386)
SELVANE_WINDOWS_PACKAGES=(g++-mingw-w64-x86-64 g++-mingw-w64-i686 wine wine64 wine32:i386 nsis icoutils googletest
  libz-mingw-w64-dev)
# Where the kernel runs no 32-bit code, the i686 arithmetic is checked by an
# i386 Linux build under qemu-i386 instead (gcc-multilib would take the other
# cross compilers off the machine).
SELVANE_I386_PACKAGES=(g++-i686-linux-gnu qemu-user googletest)
# The web build (scripts/web_check.sh): emscripten with Node to run what it
# makes (node-acorn for emscripten's JavaScript optimiser), binaryen, and the
# page's tests: Debian's Chromium with its driver, Python's selenium, and PIL
# to read the native renderer's pictures.
SELVANE_WEB_PACKAGES=(emscripten nodejs node-acorn binaryen googletest chromium chromium-driver python3-selenium
  python3-pil)
