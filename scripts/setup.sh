#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  build-essential clang cmake ninja-build pkg-config ccache mold lld
  python3
  libgtest-dev libgmock-dev googletest libbenchmark-dev rapidjson-dev liblua5.4-dev
  libsqlite3-dev libxml2-dev libxslt1-dev libtidy-dev zlib1g-dev libpcre2-dev libjpeg-dev
  libssl-dev libsystemd-dev qt6-base-dev qt6-base-private-dev libzip-dev unzip libzint-dev
  liblitehtml-dev libgumbo-dev fonts-liberation2 qt6-pdf-dev libtiff-dev libqpdf-dev poppler-utils
  libpoppler-cpp-dev libpng-dev libzbar-dev
  libhunspell-dev libmythes-dev hunspell-en-au hunspell-en-gb mythes-en-au mythes-en-us
  libexif-dev libsane-dev qt6-image-formats-plugins
  libldap-dev slapd ldap-utils
  libp11-dev softhsm2 xmlsec1
  xvfb xauth dbus dbus-x11 desktop-file-utils openbox
  libx11-dev libxtst-dev
  libcups2-dev libfontconfig-dev libfreetype-dev
  cups-daemon cups-client cups-filters ghostscript
)

# LibreOffice only makes RTF fixtures and runs one test that is skipped without it.
if [ "${HALYARD_SETUP_OFFICE:-0}" = "1" ]; then
  packages+=(libreoffice-writer-nogui)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  # slapd is only the LDAP tests' private server: no system directory is made or started.
  echo "slapd slapd/no_configuration boolean true" | $SUDO debconf-set-selections
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
