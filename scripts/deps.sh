#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing the suite
# need, when any is missing. Runs apt-get as root, or through sudo.
# Usage: scripts/deps.sh [run|test]
set -euo pipefail

what=${1:-test}
packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libcups2-dev
  qt6-tools-dev libqt6opengl6-dev  # the Designer plugin interface and QFormBuilder (Qt6Designer needs Qt6OpenGL)
  libgtest-dev libgmock-dev libbenchmark-dev
  librsvg2-bin  # draws the icons' PNG sizes
  libmicrohttpd-dev  # the console's HTTP server, run on the program's own event loop
  nlohmann-json3-dev  # the console's JSON
  libsystemd-dev  # sd_notify: txhub tells its service manager when it is ready, what it sends and that it stops
  libmosquitto-dev  # the fleet's MQTT client, run on the program's own event loop
  libssl-dev  # base64 of the fleet's job files (libcrypto, which libmosquitto links already)
)
if [ "$what" = test ]; then
  # Real peers of the tests, one line each so that additions merge cleanly.
  packages+=(
    cups cups-daemon cups-client  # a private print server (cups brings the socket backend of its raw queues)
    ser2net socat                 # a terminal server and pseudo-terminal links
    xvfb xauth                    # an X server for window tests
    file                          # identifies the preview's GIF files
    clang libclang-rt-14-dev      # the fuzz build
    llvm-14                       # llvm-cov and llvm-profdata: the fuzzers' coverage report (scripts/fuzz.sh --coverage)
    python3                       # the layering check
    python3-pip python3-setuptools python3-wheel  # build and install the Python module's package offline (its test)
    clang-format                  # the format check (Debian 12's is clang-format 14)
    trayer xdotool                # the notification area, and the mouse and keys of the tray and AT-SPI tests
    libxcb1-dev                   # reads the screen of the simulator's screen test
    dbus-daemon                   # a private session bus for errorbox's notification test and the AT-SPI tests (dbus-run-session)
    at-spi2-core                  # the accessibility bus (at-spi-bus-launcher) that the AT-SPI tests read windows through
    python3-pyatspi               # the AT-SPI client of tests/support/atspi_session.py (with python3-gi)
    x11-utils                     # xprop reads the window icons of the AT-SPI tests
    lintian desktop-file-utils appstream  # the package test's checkers
    man-db                        # reads the installed manual pages
    systemd                       # systemd-analyze checks the user unit
    chromium                      # a real browser for the console page's test (headless)
    chromium-driver               # its WebDriver, through which the console page's test drives it
    python3-selenium              # the WebDriver client of the console page's test
    openssl                       # makes the console's TLS test its certificate and key
    mosquitto                     # the fleet tests' broker
    mosquitto-clients             # the fleet tests publish raw jobs and record every event with the broker's own clients
  )
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing Debian packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo_cmd=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  sudo_cmd=(sudo)
elif command -v sudo >/dev/null 2>&1 && [ -t 0 ]; then
  sudo_cmd=(sudo)
else
  echo "error: these packages are missing and cannot be installed without root: ${missing[*]}" >&2
  echo "Run this script as root, or install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
if ! command -v apt-get >/dev/null 2>&1; then
  echo "error: apt-get not found; install these packages by hand: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
# Another package manager (an unattended upgrade, a software centre) may hold
# dpkg's lock: wait for it up to ten minutes rather than fail at once.
lock_wait=(-o DPkg::Lock::Timeout=600)
"${sudo_cmd[@]}" apt-get "${lock_wait[@]}" update -qq
"${sudo_cmd[@]}" apt-get "${lock_wait[@]}" install -y -qq --no-install-recommends "${missing[@]}"
