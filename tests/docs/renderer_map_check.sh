#!/usr/bin/env bash
# The renderer map of docs/architecture.md names every renderer of src/dsp and src/engine (each function whose
# name begins with "render", and each k...Renderers table), and names none that src/ lacks.
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/../.." && pwd)}"
doc="$root/docs/architecture.md"
pattern='\b(render[A-Z][A-Za-z0-9_]*|k[A-Z][A-Za-z0-9_]*Renderers)\b'

map="$(awk '/^## / { inside = $0 == "## Renderer map" } inside' "$doc")"
[[ -n "$map" ]] || { echo "$doc has no renderer map"; exit 1; }
renderers="$(grep -rhoE "$pattern" "$root/src/dsp" "$root/src/engine" | sort -u)"
[[ -n "$renderers" ]] || { echo "no renderer found in src/dsp or src/engine"; exit 1; }
named="$(grep -oE "$pattern" <<<"$map" | sort -u)"
everywhere="$(grep -rhoE "$pattern" "$root/src" | sort -u)"

missing="$(comm -23 <(printf '%s\n' "$renderers") <(printf '%s\n' "$named"))"
stale="$(comm -13 <(printf '%s\n' "$everywhere") <(printf '%s\n' "$named"))"
[[ -z "$missing" ]] || echo "renderers missing from the renderer map of $doc:" $missing
[[ -z "$stale" ]] || echo "the renderer map of $doc names renderers src/ lacks:" $stale
[[ -z "$missing" && -z "$stale" ]]
