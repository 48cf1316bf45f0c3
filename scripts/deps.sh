# Sourced by run.sh and test.sh: makes sure the Debian packages named in "$@"
# are installed. As root it installs what is missing with apt-get; as another
# user it names the missing packages and stops.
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
  apt-get update -qq >/dev/null
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# Makes sure dpkg takes packages of another architecture ("$1", e.g. arm64),
# for the reason "$2" that a user who is not root is told.
selvane_ensure_architecture() {
  dpkg --print-foreign-architectures | grep -qx "$1" && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "$2 need the $1 architecture: sudo dpkg --add-architecture $1 && sudo apt-get update" >&2
    exit 1
  fi
  dpkg --add-architecture "$1"
  apt-get update -qq >/dev/null
}

# What building Selvane needs; libx11-dev for the toolkit's handling of the X
# server's errors, libsdl2-ttf-dev and libfontconfig-dev for the text of its
# message box, with fonts-ipafont-gothic, the Japanese font it is set in (run.sh
# runs the program too), libstb-dev for the renderer's PNG encoder (one
# header), netpbm cuts the icon out of a rendered frame, and dpkg-dev reads the
# package's dependencies off the programs.
SELVANE_BUILD_PACKAGES=(g++ cmake make pkg-config libsdl2-dev libsdl2-ttf-dev libfontconfig-dev fonts-ipafont-gothic
  libx11-dev libstb-dev libcli11-dev netpbm dpkg-dev)
# What its tests and benchmarks need on top: the test frameworks, and a
# virtual X server with a window manager and the tools that drive the window;
# the checkers of the launcher, the AppStream metadata, the manual pages and
# the Debian package; MPFR, which the tests of the correctly rounded functions
# compare with.
SELVANE_TEST_PACKAGES=(googletest libgtest-dev libbenchmark-dev xvfb xauth openbox xdotool wmctrl x11-utils x11-apps
  desktop-file-utils appstream lintian groff-base man-db libmpfr-dev)
# What scripts/windows_check.sh needs on top (test.sh runs it): the mingw-w64
# cross compilers, Wine (its 32-bit side needs the i386 architecture, which
# the script adds), NSIS and icoutils for the installer and the icon,
# GoogleTest's source to build for Windows, the i686 Linux cross compiler
# and qemu-user for the i686 arithmetic (gcc-multilib would remove the other
# cross compilers), and Python for comparing the window's
# picture with rendered frames.
SELVANE_WINDOWS_PACKAGES=(g++-mingw-w64-x86-64 g++-mingw-w64-i686 wine wine64 wine32:i386 nsis icoutils googletest
  g++-i686-linux-gnu qemu-user xvfb xauth openbox xdotool wmctrl x11-utils x11-apps python3)
