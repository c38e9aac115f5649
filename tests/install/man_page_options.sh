#!/usr/bin/env bash
# The manual page and --help name the same options: every option that --help lists is one
# that the manual page's OPTIONS section describes, and the other way round.
#   man_page_options.sh PROGRAM MANUAL_PAGE
set -euo pipefail
program=$1
manual=$2

# The options that a text names: a dash or two and a letter, not inside a word.
options_in() {
  grep -oE '(^|[^[:alnum:]-])--?[[:alpha:]][[:alnum:]-]*' | sed -E 's/^[^-]+//' | sort -u
}
# The manual page as text: "\-" is a hyphen, font changes and \c are left out.
plain_manual() {
  sed -E 's/\\-/-/g; s/\\f[BIRP]//g; s/\\c//g' "$manual"
}

# In --help, the option lines: an indented dash, the options up to the description.
help_options=$("$program" --help | grep -E '^[[:blank:]]+-' | sed -E 's/^[[:blank:]]+//; s/  .*//' |
  options_in)
[[ -n "$help_options" ]] || { echo "--help names no options" >&2; exit 1; }
# The tag lines (the line after each .TP) of the OPTIONS section and its subsections.
manual_options=$(plain_manual |
  awk '/^\.SH/ { inside = ($2 == "OPTIONS") } inside && tag { print } { tag = /^\.TP/ }' |
  options_in)

status=0
for option in $help_options; do
  grep -qxF -- "$option" <<<"$manual_options" || {
    echo "--help lists $option, the manual page's OPTIONS do not" >&2
    status=1
  }
done
for option in $manual_options; do
  grep -qxF -- "$option" <<<"$help_options" || {
    echo "the manual page's OPTIONS list $option, --help does not" >&2
    status=1
  }
done
[[ $status -eq 0 ]] && echo "the manual page and --help name the same options:" $help_options
exit $status
