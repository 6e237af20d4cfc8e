#!/usr/bin/env bash
# Proves both ways of consuming norv: installs it into a temporary prefix and builds the examples
# against it with find_package, then builds them again from this checkout with add_subdirectory.
# Both programs must run the check's loop to the same trace, compiled without contraction, and
# the example sketches must build with norv_add_sketch and run.
# usage: examples/check.sh   (CXX picks the compiler, CMAKE_GENERATOR the generator, Ninja unless
# set, as for any CMake build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
generator=${CMAKE_GENERATOR:-Ninja}
echo "== generator: $generator"

run() {
    echo "+ $*" >&2
    "$@"
}
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
if ! command -v avr-g++ >/dev/null; then
    [[ -z ${CI:-} ]] || fail "avr-g++ is missing (apt-get install gcc-avr avr-libc)"
    echo "the board project at the end will be skipped: it needs avr-g++ (apt-get install gcc-avr avr-libc)"
fi

echo "== install norv into $work/prefix"
run cmake -S "$root" -B "$work/norv" -G "$generator" -DCMAKE_BUILD_TYPE=Release -DNORV_BUILD_TESTS=OFF \
    -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
run cmake --build "$work/norv" --config Release >/dev/null
run cmake --install "$work/norv" --config Release --prefix "$work/prefix" >/dev/null
echo "installed: $(cd "$work/prefix" && find . -type f | wc -l) files in $(cd "$work/prefix" && ls | paste -sd ' ')"
# The emulation's header must sit only where linking norv::host puts it on the include path.
[[ "$(cd "$work/prefix" && find . -name Arduino.h)" == ./include/norv/host/Arduino.h ]] ||
    fail "Arduino.h is installed outside include/norv/host"
for h in norv.h PID.h Controller.h Autotune.h; do
    [[ -f "$work/prefix/include/norv/pid/$h" ]] || fail "$h is not in include/norv/pid"
done
[[ -x "$work/prefix/bin/norv-ino2cpp" ]] || fail "the sketch converter is not in bin/"
cmp "$root/LICENSE" "$work/prefix/share/doc/norv/LICENSE" || fail "the licence is not installed"
grep -q 'set(norv_LICENSE "MIT")' "$work"/prefix/lib*/cmake/norv/norvConfig.cmake ||
    fail "the package configuration does not name the licence"

# The version rule, around the project's own version: its major.minor and itself are met, the
# minor releases beside it and the next major are not. Each project compiles C++, as every
# consumer does: the package's own dependencies are found through the libraries of a language.
version=$("$root/scripts/version")
IFS=. read -r major minor _ <<<"$version"
echo "== the version rule for norv $version"
mkdir -p "$work/version"
while read -r want expected; do
    printf 'cmake_minimum_required(VERSION 3.25)\nproject(v LANGUAGES CXX)\nfind_package(norv %s CONFIG REQUIRED)\n' \
        "$want" >"$work/version/CMakeLists.txt"
    if cmake -S "$work/version" -B "$work/version/build-$want" -G "$generator" \
        -DCMAKE_PREFIX_PATH="$work/prefix" >"$work/version/$want.log" 2>&1; then
        got=met
    else
        got=refused
    fi
    echo "find_package(norv $want): $got"
    if [[ $got != "$expected" ]]; then
        cat "$work/version/$want.log"
        fail "find_package(norv $want) was $got, expected $expected"
    fi
done <<CASES
$major.$minor met
$version met
$major.$((minor - 1)) refused
$major.$((minor + 1)) refused
$((major + 1)).0 refused
CASES

consume() {
    local name=$1
    shift
    echo "== consumer through $name"
    run cmake -S "$root/examples" -B "$work/$name" -G "$generator" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON "$@" >/dev/null
    run cmake --build "$work/$name" --config Release >/dev/null
    grep -q -- "-ffp-contract=off.*step_response.cpp" "$work/$name/compile_commands.json" ||
        fail "$name: the example was compiled without -ffp-contract=off"
    # A multi-config generator puts the program in a folder named for its configuration.
    local program=$work/$name/step_response
    [[ -x $program ]] || program=$work/$name/Release/step_response
    run "$program" >"$work/$name.csv"
    # Header, the first feed at t=0, then 1000 steps; the derivative's kick of the first step
    # and the settled plant, as the check computes them.
    [[ $(wc -l <"$work/$name.csv") == 1002 ]] || fail "$name: the trace is not 1002 lines"
    grep -q $'^10,30.000000,0.000000,2730.150000\r$' "$work/$name.csv" ||
        fail "$name: the first step differs from the check's"
    grep -q $'^10000,30.000000,30.000000,' "$work/$name.csv" || fail "$name: the plant did not settle"
    tail -n 1 "$work/$name.csv"
    # The sketches, built by norv_add_sketch, each run to its bound, and the counter's test.
    run ctest --test-dir "$work/$name" -C Release --output-on-failure --no-tests=error \
        -R '^(sketch|Counter)\.' >/dev/null
    echo "$name: the sketches run"
    # The counter and its test use one library folder: its unit is compiled once.
    [[ $(grep -c '"file": ".*/libraries/Debounce/src/Debounce\.cpp"' "$work/$name/compile_commands.json") == 1 ]] ||
        fail "$name: the Debounce library is not compiled exactly once"
}
consume find_package -DCMAKE_PREFIX_PATH="$work/prefix"
consume add_subdirectory -DNORV_SOURCE_DIR="$root"
# Inside another project the tests stay out of its build.
[[ -z "$(find "$work/add_subdirectory/norv" -name pid_check)" ]] || fail "add_subdirectory built norv's tests"
cmp "$work/find_package.csv" "$work/add_subdirectory.csv" || fail "the two traces differ"
echo "both ways build, run and give the same trace"
# The README's example of a library folder is the examples' own lines, built above.
mapfile -t lines < <(awk '/^```cmake$/ { on = 1; block = ""; next }
    on && /^```$/ { on = 0; if (block ~ /LIBRARIES/) printf "%s", block; next }
    on { block = block $0 "\n" }' "$root/README.md")
((${#lines[@]})) || fail "the README shows no norv_add_sketch with LIBRARIES"
for line in "${lines[@]}"; do
    grep -qxF -- "$line" "$root/examples/CMakeLists.txt" || fail "the README's line is not in examples/: $line"
done
echo "the README's library example is the one built above"

# The README's "Test a sketch", as printed: its sketch, its test and its CMake line in a project
# of their own against the installed package, built and run by its own commands.
echo "== the README's sketch test against the installed package"
readme_block() {  # the n-th block of the given language in the README's "Test a sketch"
    awk -v lang="$1" -v want="$2" '
        /^## / { inside = ($0 == "## Test a sketch") }
        inside && $0 == "```" lang { n++; if (n == want) { on = 1; next } }
        on && $0 == "```" { exit }
        on { print }' "$root/README.md"
}
lamp=$work/lamp
mkdir -p "$lamp/Lamp"
readme_block cpp 1 >"$lamp/Lamp/Lamp.ino"
readme_block cpp 2 >"$lamp/Lamp_test.cpp"
{
    printf 'cmake_minimum_required(VERSION 3.25)\nproject(lamp LANGUAGES CXX)\n'
    printf 'find_package(norv CONFIG REQUIRED)\nenable_testing()\n'
    readme_block cmake 1
} >"$lamp/CMakeLists.txt"
grep -q norv_add_sketch_test "$lamp/CMakeLists.txt" || fail "the README's sketch test has no CMake line"
run cmake -S "$lamp" -B "$lamp/build" -G "$generator" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
if [[ $generator == *Multi-Config* ]]; then
    run cmake --build "$lamp/build" --config Release >/dev/null
    run ctest --test-dir "$lamp/build" -C Release --output-on-failure --no-tests=error >/dev/null
else
    # The README's own commands, run in the project's folder.
    (cd "$lamp" && readme_block sh 1 | sed 's/ *#.*//' | bash -euxo pipefail) >/dev/null
fi
ctest --test-dir "$lamp/build" -C Release -N -R '^Lamp\.' | grep '^Total Tests: [1-9]' >/dev/null ||
    fail "the README's sketch test registered no CTest test"
echo "the README's sketch test builds and passes"

# The first thing one tries, a sketch among the sources of add_executable, stops the configure
# step with the call to write instead of a link error.
echo "== a sketch listed in add_executable"
mkdir -p "$work/mistake"
printf 'cmake_minimum_required(VERSION 3.25)\nproject(m LANGUAGES CXX)\nfind_package(norv CONFIG REQUIRED)\nadd_executable(t Lamp_test.cpp Lamp/Lamp.ino)\n' \
    >"$work/mistake/CMakeLists.txt"
if cmake -S "$work/mistake" -B "$work/mistake/build" -G "$generator" \
    -DCMAKE_PREFIX_PATH="$work/prefix" >"$work/mistake.log" 2>&1; then
    fail "a target listing a .ino configured without a word"
fi
grep -q "norv_add_sketch_test(t SKETCH" "$work/mistake.log" || fail "the error names no call to write"
echo "refused, naming norv_add_sketch and norv_add_sketch_test"

# Calls of norv_add_sketch that stop the configure step, each saying why.
echo "== calls norv_add_sketch refuses"
mkdir -p "$work/refused/CLibrary"
touch "$work/refused/CLibrary/CLibrary.h" "$work/refused/CLibrary/CLibrary.c"
while IFS='|' read -r call expected; do
    printf 'cmake_minimum_required(VERSION 3.25)\nproject(r LANGUAGES CXX)\nfind_package(norv CONFIG REQUIRED)\n%s\n' \
        "$call" >"$work/refused/CMakeLists.txt"
    rm -rf "$work/refused/build"
    if cmake -S "$work/refused" -B "$work/refused/build" -G "$generator" \
        -DCMAKE_PREFIX_PATH="$work/prefix" >"$work/refused.log" 2>&1; then
        fail "configured: $call"
    fi
    # CMake wraps its messages.
    tr -s ' \n' ' ' <"$work/refused.log" | grep -qF -- "$expected" || fail "$call: the error does not say \"$expected\""
    echo "refused: $call"
done <<'CASES'
norv_add_sketch(a a.ino SKETCH b.ino)|given both after SKETCH and before it
norv_add_sketch(a SKETCH a.ino LIBRARIES Missing)|/Missing is not a folder
norv_add_sketch(a SKETCH a.ino LIBRARIES CLibrary)|has C sources
CASES

# A board build takes the controller alone: no emulation, the board's own <Arduino.h>.
if command -v avr-g++ >/dev/null; then
    echo "== board project through add_subdirectory, cross-built for the ATmega328P"
    run cmake -S "$root/examples/board" -B "$work/board" -G "$generator" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/avr-atmega328p.cmake" -DNORV_SOURCE_DIR="$root" \
        -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
    run cmake --build "$work/board" --config Release >/dev/null
    [[ -z "$(find "$work/board/norv" -name libnorv_host.a)" ]] || fail "the board build compiled the emulation"
    echo "the board project builds against its own Arduino.h"
elif [[ -n ${CI:-} ]]; then
    fail "avr-g++ is missing (apt-get install gcc-avr avr-libc)"
else
    echo "skipped: the board project needs avr-g++ (apt-get install gcc-avr avr-libc)"
fi
