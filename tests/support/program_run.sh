# Running the built program as a script does, with no terminal, and counting what is
# wrong. Sourced by the tests' shell scripts; `program` and `scratch` must be set.
#
#   run ARGUMENT...   runs "$program" ARGUMENT... with stdin from /dev/null; sets code,
#                     out and err (stdout and stderr, as text)
#   fail TEXT         tells TEXT and counts it in failures
#   finish_tests      ends the script: PASS and 0 when nothing failed, else 1
failures=0

run() {
  "$program" "$@" </dev/null >"$scratch/out" 2>"$scratch/err"
  code=$?
  out=$(cat "$scratch/out")
  err=$(cat "$scratch/err")
}

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

finish_tests() {
  [[ $failures -eq 0 ]] && echo PASS
  exit $((failures > 0))
}
