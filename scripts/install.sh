#!/usr/bin/env bash
# Installs the Debian packages of scripts/packages.txt that are missing.
# Idempotent: runs apt-get only when something is missing, and then only once.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
missing=()
while read -r pkg; do
  pkg=${pkg%%#*}; pkg=${pkg//[[:space:]]/}
  [ -n "$pkg" ] || continue
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$pkg")
done < "$here/packages.txt"
# The German locale: the program's users work in it, and the window tests
# check numbers under it.
ensure_locale() {
  locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$' && return 0
  if [ "$(id -u)" -eq 0 ] && command -v localedef >/dev/null; then
    localedef -i de_DE -f UTF-8 de_DE.UTF-8 || echo "install: could not generate de_DE.UTF-8" >&2
  fi
}
if [ ${#missing[@]} -eq 0 ]; then
  ensure_locale
  echo "install: all packages present"
  exit 0
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "install: missing packages ${missing[*]}; run this script as root" >&2
  exit 1
fi
echo "install: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
ensure_locale
