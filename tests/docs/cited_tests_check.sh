#!/usr/bin/env bash
# Every test the notes in docs/ cite as `Suite.Case` exists in tests/, so that no claim points at a test that
# was renamed or removed.
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/../.." && pwd)}"
status=0
while IFS=. read -r suite name; do
    grep -rqE "TEST(_F|_P)?\($suite, $name\)" "$root/tests" && continue
    echo "docs/ cite $suite.$name, which tests/ lacks"
    status=1
done < <(grep -ohE '`[A-Z][A-Za-z0-9]*\.[A-Z][A-Za-z0-9]*`' "$root"/docs/*.md | tr -d '`' | sort -u)
exit $status
