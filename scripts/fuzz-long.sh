#!/usr/bin/env bash
# The long fuzzing run: each fuzz target for FUZZ_SECONDS (default one hour), one after another,
# keeping what they find in build-fuzz/corpus; prints the executed inputs and coverage of each.
root="$(cd "$(dirname "$0")/.." && pwd)"
FUZZ_SECONDS="${FUZZ_SECONDS:-3600}" exec "$root/scripts/hardening.sh" --fuzz-only
