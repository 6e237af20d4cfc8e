#!/usr/bin/env bash
# Static analysis, failing on any finding: clang-format over every tracked C++ file, then
# clang-tidy (.clang-tidy) and cppcheck (.cppcheck-suppressions) over every unit that the clang++
# test build and the fuzz build compile. Configures those two presets for their compile databases.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${JOBS:-$(nproc)}
scripts/require "clang-format clang-tidy run-clang-tidy cppcheck clang++ python3" \
    "clang-format clang-tidy cppcheck clang python3"
echo "three stages, about 2 minutes with $jobs jobs on an idle machine; each says when it is done"

mapfile -t files < <(git ls-files '*.cpp' '*.h')
echo "clang-format: checking ${#files[@]} files against .clang-format"
clang-format --dry-run --Werror "${files[@]}"
echo "clang-format: clean"

echo "configuring the clang and fuzz presets for compile_commands.json"
cmake --preset clang >/dev/null
cmake --preset fuzz >/dev/null
# The units of a compile database whose file matches a pattern.
units() {
    python3 -c 'import json, re, sys
print(sum(1 for c in json.load(open(sys.argv[1])) if re.search(sys.argv[2], c["file"])))' "$@"
}

# The fuzz database repeats the library's units; only its own are analysed there. The units
# generated from sketches (by norv_add_sketch and by the bench's sketch tests) are board-style
# user code: they must build warning-free, but their style is their own.
for db in "build/clang ^(?!.*(/norv_sketch_|\.ino\.cpp$))" "build/fuzz /fuzz/"; do
    read -r build only <<<"$db"
    # Some units are generated (the run page's embedded files, and the sketches' units that
    # cppcheck reads) and exist only once built: a tree that has not built this preset
    # generates them (and what that needs) before either tool reads them.
    mapfile -t generated < <(python3 -c 'import json, os, sys
for c in json.load(open(sys.argv[1] + "/compile_commands.json")):
    if not os.path.exists(c["file"]):
        print(os.path.relpath(c["file"], sys.argv[1]))' "$build")
    if ((${#generated[@]})); then
        echo "generating the ${#generated[@]} units that $build has not built yet"
        cmake --build "$build" --target "${generated[@]}" >"$build/generate.log" 2>&1 ||
            { cat "$build/generate.log"; exit 1; }
    fi
    start=$SECONDS
    echo "clang-tidy: $(units "$build/compile_commands.json" "$only") units of $build, with $jobs jobs"
    run-clang-tidy -quiet -j "$jobs" -p "$build" \
        -header-filter="^$root/(PID\.h|Controller\.h|FixedController\.h|Autotune\.h|linux/|sketch/|tests/|fuzz/|testbench/)" "$only" >"$build/clang-tidy.log" 2>&1 ||
        { grep -v '^clang-tidy' "$build/clang-tidy.log"; exit 1; }
    echo "clang-tidy: $build clean in $((SECONDS - start)) s; cppcheck: every unit of $build"
    start=$SECONDS
    cppcheck --project="$build/compile_commands.json" --std=c++17 --library=googletest \
        --enable=warning,style,performance,portability --inline-suppr \
        --suppress=missingIncludeSystem --suppressions-list=.cppcheck-suppressions \
        --error-exitcode=1 -q -j "$jobs" --cppcheck-build-dir="$build"
    echo "cppcheck: $build clean in $((SECONDS - start)) s"
done
echo "no findings"
