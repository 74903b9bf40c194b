#!/usr/bin/env bash
# Installs what building and testing Kavelin needs on Debian 12 and generates
# the zh_CN.UTF-8 locale. Idempotent: packages already present are not asked
# for again, a locale already there is not generated again.
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev googletest libbenchmark-dev libssl-dev
          g++-mingw-w64-i686-posix mingw-w64-i686-dev binutils-mingw-w64-i686
          wine wine32:i386 wine64 g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev xvfb xauth x11-utils fonts-wqy-microhei fonts-wine imagemagick
          clang libclang-rt-14-dev clang-format clang-tidy locales
          openssl osslsigncode libexpat1-dev)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if [ ${#missing[@]} -ne 0 ]; then
  echo "bootstrap: installing ${missing[*]}" >&2
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
  fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Wine takes its code page from the locale: without zh_CN.UTF-8 it cannot
# create or start a program under a folder named in Chinese.
if ! locale -a 2>/dev/null | grep -qix 'zh_CN\.utf-\?8'; then
  echo "bootstrap: generating the zh_CN.UTF-8 locale" >&2
  $sudo sed -i 's/^#[[:space:]]*\(zh_CN\.UTF-8 UTF-8\)[[:space:]]*$/\1/' /etc/locale.gen
  grep -qx 'zh_CN.UTF-8 UTF-8' /etc/locale.gen || echo 'zh_CN.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
  $sudo locale-gen >/dev/null
fi
