#!/bin/sh
# Runs the engine on one protocol session under valgrind's memcheck. Fails on
# any memory error or leak (valgrind's exit code 42), on an exit code other
# than 0, and unless every command that asks for a reply got one well-formed
# reply line. Exits 77 (skipped) when valgrind is not installed.
#   run_session.sh ENGINE SESSION
engine=$1
session=$2
if ! command -v valgrind >/dev/null 2>&1; then
    echo "valgrind is not installed: skipped"
    exit 77
fi
out=$(mktemp)
trap 'rm -f "$out"' EXIT

valgrind -q --error-exitcode=42 --leak-check=full --show-leak-kinds=all \
    --errors-for-leak-kinds=all "$engine" <"$session" >"$out"
code=$?
if [ "$code" -ne 0 ]; then
    echo "exit code $code under valgrind"
    exit 1
fi

# The sessions hold no unknown lines, so these keys are the lines answered.
expected=$(grep -c -E '^(STAR|BEGI|TURN|DONE|ABOU)' "$session")
replies=$(grep -c '' "$out")
malformed=$(grep -c -v -E '^(OK|name=".*|[0-9]{1,2},[0-9]{1,2})'"$(printf '\r')"'$' "$out")
if [ "$replies" -ne "$expected" ] || [ "$malformed" -ne 0 ]; then
    echo "$replies replies ($malformed malformed), expected $expected:"
    cat -A "$out"
    exit 1
fi
echo "$replies replies, no memory error, no leak"
