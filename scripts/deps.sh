#!/usr/bin/env bash
# Installs the Debian packages the suite needs to build, test and run.
# As root it uses apt-get; otherwise it names what is missing and stops.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libncurses-dev libvterm-dev
  libgtest-dev libgmock-dev libsqlite3-dev liblmdb-dev
  libcrypt-dev tmux faketime
  # The code checks of scripts/check.sh.
  clang clang-format clang-tidy
  mandoc groff-base dpkg-dev file
  libical-dev
  # The programs the exports are tested against.
  khard abook python3-vobject calcurse remind
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
else
  echo "The Quillbox needs these Debian packages: ${missing[*]}" >&2
  echo "Install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
