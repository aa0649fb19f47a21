#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running Halvenor need.
# Idempotent: packages already present are skipped, and apt is not touched at all
# when nothing is missing. Nothing else is downloaded.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config clang libclang-rt-14-dev lld
  # the layer and formatting checks of .ci/run
  python3 clang-format
  # Qt 6.4 and friends
  qt6-base-dev qt6-base-dev-tools qt6-websockets-dev qt6-svg-dev qt6-multimedia-dev
  qt6-image-formats-plugins qt6-qpa-plugins libqt6svg6 libgl-dev
  # playing a speech server's sample: Qt Multimedia's GStreamer backend and its elements
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  # the window on a Wayland desktop (the wayland platform plugin)
  qt6-wayland
  qcoro-qt6-dev qtkeychain-qt6-dev
  # the script worker's engine (QJSEngine)
  qt6-declarative-dev
  # wire, rendering and platform libraries
  nlohmann-json3-dev libqrencode-dev libyaml-cpp-dev libmd4c-dev libmd4c-html0-dev
  libbenchmark-dev libgtest-dev
  # asking the X server whether windows can be see-through
  libxcb1-dev
  # secure store in tests: a private D-Bus session with gnome-keyring
  dbus dbus-x11 gnome-keyring libsecret-tools
  # running the window headless and looking at it, on X and on Wayland (weston)
  xvfb xauth x11-utils imagemagick weston
  # fonts and the packaged certificate bundle
  fonts-jetbrains-mono fontconfig ca-certificates
  # the shipped scripts are checked with these
  shellcheck curl
  # on-device dictation (US-English model) and the spoken samples its tests hear
  libpocketsphinx-dev libsphinxbase-dev pocketsphinx-en-us espeak-ng
  # linking a folder (git init) and cloning a repository into one
  git
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "[install-deps] installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "[install-deps] all packages present"
fi

# Optional per-feature installers (web assets, fonts from npm) add themselves here.
here="$(cd "$(dirname "$0")" && pwd)"
for extra in "$here"/install-deps.d/*.sh; do
  [ -e "$extra" ] || continue
  bash "$extra"
done
