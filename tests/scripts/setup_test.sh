#!/usr/bin/env bash
# scripts/setup's two sets: `run` has what building and running the programs
# needs and none of the test tools; `test` has all of it. A build folder
# configured without the tests needs nothing of the test set.
#
#   setup_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
fail() { echo "FAIL (setup): $*" >&2; exit 1; }

run=$(bash "$source_dir/scripts/setup" --list run) || fail "--list run failed"
test=$(bash "$source_dir/scripts/setup" --list test) || fail "--list test failed"
only_test=$(comm -13 <(sort <<<"$run") <(sort <<<"$test"))
missing=$(comm -23 <(sort <<<"$run") <(sort <<<"$test"))
[[ -z $missing ]] || fail "the test set lacks what the run set has: $missing"

# What only tests, benchmarks, fuzzing and packaging checks use.
for p in googletest libgtest-dev clang libclang-rt-14-dev lintian zsh fish tmux xvfb xdotool \
    imagemagick jp2a chafa desktop-file-utils appstream webp libjxl-tools dpkg-dev fakeroot; do
    grep -qx "$p" <<<"$run" && fail "the run set has the test tool $p"
    grep -qx "$p" <<<"$only_test" || fail "the test set lacks $p"
done
# Every decoder's packages, as the README's format table names them, are
# needed to build at all.
while IFS= read -r p; do
    [[ -z $p || $p == none* ]] && continue
    grep -qx "$p" <<<"$run" || fail "the run set lacks $p, which a picture format is built with"
done < <(sed -n '/^| format | extensions |/,/^$/p' "$source_dir/README.md" |
    awk -F'|' 'NR > 2 { print $4 }' | tr ',' '\n' | sed 's/^ *//; s/ *$//')

# Configuring without the tests finds no test package wanting: it looks
# for no GoogleTest and makes no test.
build=$(mktemp -d)
trap 'rm -rf "$build"' EXIT
cmake -S "$source_dir" -B "$build" -G Ninja -DVARNOLITE_TESTS=OFF >"$build/configure.log" 2>&1 ||
    fail "configuring without the tests failed: $(tail -n 20 "$build/configure.log")"
grep -qi 'gtest' "$build/CMakeCache.txt" && fail "configured without the tests, it still looked for GoogleTest"
tests=$(ctest --test-dir "$build" -N | sed -n 's/^Total Tests: //p')
[[ ${tests:-0} == 0 ]] || fail "configured without the tests, it still has $tests tests"
echo "PASS ($(wc -l <<<"$run") packages to run, $(wc -l <<<"$only_test") more to test)"
