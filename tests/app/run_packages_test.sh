#!/usr/bin/env bash
# ./run.sh asks only for what building and running the program needs: on a machine with
# everything but the test tools (googletest, Google Benchmark, xdotool, ImageMagick) it asks for
# no package and goes on to the build, whose configure step needs no googletest; ./test.sh asks
# for them.
set -euo pipefail

repo_root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*"
    exit 1
}

# dpkg answers for that machine; apt-get and the build only say that they were reached.
mkdir "$work/bin"
cat >"$work/bin/dpkg-query" <<'EOF'
#!/bin/sh
for package; do :; done
case " googletest libgtest-dev libgmock-dev libbenchmark-dev xdotool imagemagick " in
    *" $package "*) echo "unknown ok not-installed" ;;
    *) echo "install ok installed" ;;
esac
EOF
cat >"$work/bin/apt-get" <<'EOF'
#!/bin/sh
echo "apt-get $*" >>"$RECORD"
exit 1
EOF
cat >"$work/bin/cmake" <<'EOF'
#!/bin/sh
echo "build" >>"$RECORD"
exit 3
EOF
chmod +x "$work/bin/"*
export RECORD="$work/record"

run_script() {
    : >"$RECORD"
    (cd "$work" && PATH="$work/bin:$PATH" KE_BUILD_DIR="$work/build" KE_PRIVATE_SHM=1 exec "$repo_root/$1") \
        >"$work/out" 2>&1 && code=0 || code=$?
}

run_script run.sh
if [ "$code" != 3 ] || [ "$(cat "$RECORD")" != build ]; then
    cat "$work/out"
    fail "./run.sh did not go straight to the build (exit code $code; $(tr '\n' ' ' <"$RECORD"))"
fi

run_script test.sh
cat "$RECORD" "$work/out" | grep -q googletest || { cat "$work/out"; fail "./test.sh did not ask for googletest"; }

cmake -S "$repo_root" -B "$work/configured" -G Ninja -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >"$work/configure.log" 2>&1 ||
    { tail -20 "$work/configure.log"; fail "the build does not configure without googletest"; }
echo "PASS"
