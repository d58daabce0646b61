#!/usr/bin/env bash
# Makes every generated file of the project again, in dependency order, from the generators in
# tools/. The generated files are checked in; each generator has a fixed seed, so a run on an
# unchanged tree changes nothing.
#
#   tools/regenerate.sh           write them all
#   tools/regenerate.sh --check   write them all, then fail listing what differs from git
set -euo pipefail
cd "$(dirname "$0")/.."
check=0
[[ "${1:-}" == "--check" ]] && check=1

run() { echo "== $*"; "$@"; }

# Pictures, sounds and models first: templates and layouts refer to them.
run python3 tools/make_models.py content
run python3 tools/make_grass.py content
run python3 tools/make_sounds.py content
run python3 tools/make_icons.py content
run python3 tools/make_hud_icons.py content
run python3 tools/make_guide_images.py content
run python3 tools/make_guide_table.py tools/guide/pages.txt content/Tables/Data.bytes
# Templates and layouts.
run python3 tools/make_character.py content
run python3 tools/make_creatures.py content
run python3 tools/hud_layout.py content
run python3 tools/shore_layout.py content
# The sample mod pack, from its folder.
run python3 tools/pack_content.py --content mods/sample --out mods/sample.zip
# Files of the tests and fuzzers.
run python3 tools/make_font_seed.py fuzz/font_corpus/tiny.ttf
run python3 tools/make_skinned_model.py tests/engine/data/skinned_bar.gltf

if (( check )); then
    if ! git diff --quiet -- content mods fuzz tests || [[ -n "$(git ls-files --others --exclude-standard content mods fuzz tests)" ]]; then
        echo "regenerate: these generated files differ from the checked-in ones:" >&2
        git status --short -- content mods fuzz tests >&2
        exit 1
    fi
    echo "regenerate: no difference"
fi
