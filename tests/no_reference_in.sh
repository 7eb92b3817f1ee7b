#!/bin/sh
# Fails when a shipped engine carries any of the reference's code: the
# reference lives in its own namespace, so its symbols name it.
# Usage: [NM=nm-program] no_reference_in.sh BINARY...
status=0
for binary in "$@"; do
  if ! symbols=$("${NM:-nm}" -C "$binary" 2>/dev/null); then
    echo "cannot read the symbols of $binary"
    exit 1
  fi
  if [ -z "$symbols" ]; then
    echo "$binary has no symbol table to check"
    exit 1
  fi
  found=$(printf '%s\n' "$symbols" | grep 'reference::' | head -n 5)
  if [ -n "$found" ]; then
    echo "$binary carries reference code:"
    printf '%s\n' "$found"
    status=1
  else
    echo "$binary: no reference code"
  fi
done
exit $status
