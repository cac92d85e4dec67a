#!/bin/sh
# Usage: no_test_code.sh <program>. Fails when the program holds code of the
# test kit: a symbol of its namespaces or classes.
set -u
symbols=$(nm -C "$1") || { echo "cannot read the symbols of $1"; exit 2; }
found=$(printf '%s\n' "$symbols" |
    grep -E ' (GuiTest|SimulatedInput|TestSupport|TestHooks|ListboxTest)::| HttpTestServer(::|\b)' | head -5)
if [ -n "$found" ]; then
    echo "$1 holds test code:"
    printf '%s\n' "$found"
    exit 1
fi
echo "$1: no test code"
