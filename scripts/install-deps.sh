#!/bin/bash
# Installs the Debian packages the build, the tests and the benchmarks need,
# only those that are missing. Safe to run again.
set -euo pipefail
PACKAGES=(
  cmake g++ ninja-build pkg-config ccache
  qt6-base-dev qt6-qpa-plugins qt6-webengine-dev libgtest-dev
  python3-pyftpdlib vsftpd microsocks
  xvfb fonts-liberation xdg-utils
  openbox xdotool trayer x11-utils
  curl lftp time
  util-linux
  libssl-dev openssl python3-openssl python3-cryptography
  qtkeychain-qt6-dev gnome-keyring dbus-daemon
  dpkg-dev lintian bash-completion
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
