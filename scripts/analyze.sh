#!/usr/bin/env bash
# Static analysis, failing on any finding: clang-format over every tracked C++ file, then
# clang-tidy (.clang-tidy) and cppcheck (.cppcheck-suppressions) over every unit that the clang++
# test build and the fuzz build compile. Configures those two presets for their compile databases.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${JOBS:-$(nproc)}

mapfile -t files < <(git ls-files '*.cpp' '*.h')
echo "clang-format: ${#files[@]} files"
clang-format --dry-run --Werror "${files[@]}"

echo "configuring the clang and fuzz presets for compile_commands.json"
cmake --preset clang >/dev/null
cmake --preset fuzz >/dev/null

# The fuzz database repeats the library's units; only its own are analysed there. The units
# generated from sketches (by norv_add_sketch and by the bench's sketch tests) are board-style
# user code: they must build warning-free, but their style is their own.
for db in "build/clang ^(?!.*(/norv_sketch_|\.ino\.cpp$))" "build/fuzz /fuzz/"; do
    read -r build only <<<"$db"
    echo "clang-tidy: $build"
    run-clang-tidy -quiet -j "$jobs" -p "$build" \
        -header-filter="^$root/(PID\.h|Controller\.h|FixedController\.h|Autotune\.h|linux/|sketch/|tests/|fuzz/|testbench/)" "$only" >"$build/clang-tidy.log" 2>&1 ||
        { grep -v '^clang-tidy' "$build/clang-tidy.log"; exit 1; }
    echo "cppcheck: $build"
    cppcheck --project="$build/compile_commands.json" --std=c++17 --library=googletest \
        --enable=warning,style,performance,portability --inline-suppr \
        --suppress=missingIncludeSystem --suppressions-list=.cppcheck-suppressions \
        --error-exitcode=1 -q -j "$jobs" --cppcheck-build-dir="$build"
done
echo "no findings"
