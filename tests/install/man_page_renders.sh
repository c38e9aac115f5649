#!/usr/bin/env bash
# man renders the manual page without a warning from groff or man.
#   man_page_renders.sh MANUAL_PAGE
set -euo pipefail
command -v man >/dev/null || { echo "man is not installed: test skipped"; exit 77; }
warnings=$(MANWIDTH=80 man --warnings -l "$1" 2>&1 >/dev/null)
if [[ -n "$warnings" ]]; then
  echo "man --warnings -l $1:" >&2
  echo "$warnings" >&2
  exit 1
fi
# A page that rendered to nothing would pass the above as well.
MANWIDTH=80 man -l "$1" 2>/dev/null | grep -q '^NAME' || { echo "the page shows no NAME" >&2; exit 1; }
echo "man renders $1 without warnings"
