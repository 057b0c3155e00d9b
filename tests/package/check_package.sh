#!/usr/bin/env bash
# Builds the Debian package from a finished build folder and checks it as a
# user's machine would see it.
# Usage: check_package.sh BUILD SOURCE "PROGRAMS" "DESKTOP-PROGRAMS" MODULEDIR APP-ID-PREFIX VERSION
set -uo pipefail
build=$1 source=$2 programs=$3 desktop_programs=$4 moduledir=$5 prefix_id=$6 version=$7

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

work=$(mktemp -d "${TMPDIR:-/tmp}/vexil-package.XXXXXX")
sim_pids=()
txhub_pid=
cleanup() {
  [ -n "$txhub_pid" ] && kill "$txhub_pid" 2>/dev/null
  for pid in "${sim_pids[@]}"; do kill "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

# waits up to $1 seconds for the command after it to succeed
wait_for() {
  local limit=$(($1 * 10))
  shift
  for ((i = 0; i < limit; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

echo "== building the package"
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAIL: cpack did not build the package" >&2
  exit 1
fi
deb=$(ls "$work"/out/*.deb)
echo "$deb"

echo "== its control fields"
dpkg-deb -f "$deb" Package Version Depends Description | tee "$work/control"
depends=$(dpkg-deb -f "$deb" Depends)
# Computed from the programs' links: the C and C++ runtimes, Qt, CUPS.
for lib in libc6 libstdc++6 libqt6core6 libqt6widgets6 libcups2; do
  [[ ", $depends," == *", $lib "* || ", $depends," == *", $lib,"* ]] || fail "Depends lacks $lib: $depends"
done
[ "$(dpkg-deb -f "$deb" Version)" = "$version-1" ] || fail "the package's version is not $version-1"

echo "== its files"
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/files"
expect=(/usr/share/doc/vexil/help/index.html /usr/share/doc/vexil/help/service.html
  /usr/share/doc/vexil/copyright /usr/share/doc/vexil/changelog.Debian.gz
  /usr/share/doc/vexil/examples/demo/locbook.ini
  /usr/lib/systemd/user/txhub.service "/usr/$moduledir/libvexilstr.so")
for p in $programs; do
  expect+=("/usr/bin/$p" "/usr/share/man/man1/$p.1.gz")
done
for p in $desktop_programs; do
  id=$prefix_id$p
  expect+=("/usr/share/applications/$id.desktop" "/usr/share/metainfo/$id.metainfo.xml"
    "/usr/share/icons/hicolor/scalable/apps/$id.svg")
  for size in 16 22 24 32 48 64 128 256; do
    expect+=("/usr/share/icons/hicolor/${size}x$size/apps/$id.png")
  done
done
for f in "${expect[@]}"; do
  grep -qxF "$f" "$work/files" || fail "the package lacks $f"
done
# Everything under /usr, nothing of the build machine.
grep -v -E '^/(usr(/.*)?)?$' "$work/files" | sed 's/^/  outside \/usr: /' | grep . && fail "files outside /usr"
grep -qF "$build" "$work/files" && fail "a path of the build folder in the package"

echo "== installed into a throwaway root"
root=$work/root
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x failed"
for size in 16 22 24 32 48 64 128 256; do
  for p in $desktop_programs; do
    png=$root/usr/share/icons/hicolor/${size}x$size/apps/$prefix_id$p.png
    file -b "$png" | grep -q "PNG image data, $size x $size" || fail "$png is not a $size x $size PNG"
  done
done
unit=$root/usr/lib/systemd/user/txhub.service
grep -qx "ExecStart=/usr/bin/txhub --headless --web 127.0.0.1:8470" "$unit" || fail "the user unit does not start /usr/bin/txhub --headless --web 127.0.0.1:8470"

# Runs an installed program with no display and no build folder on PATH.
installed() {
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u VEXILSTR_LIBRARY PATH=/usr/bin:/bin "$@"
}
for p in $programs; do
  exe=$root/usr/bin/$p
  if ! out=$(installed "$exe" --help 2>&1); then
    fail "$p --help failed: $out"
  elif ! grep -qi "usage: *$p" <<<"$out"; then
    fail "$p --help prints no usage line: $out"
  fi
  if ! ver=$(installed "$exe" --version 2>&1); then
    fail "$p --version failed: $ver"
  elif ! grep -Eq "^$p .*$version\$" <<<"$ver"; then
    fail "$p --version does not print its name and $version: $ver"
  fi

  # The manual page reads without warnings and names every option of --help.
  page=$root/usr/share/man/man1/$p.1.gz
  if warnings=$(MANWIDTH=1000 man --warnings -E ascii -l "$page" 2>&1 >"$work/$p.man"); [ -n "$warnings" ]; then
    fail "man $p warns: $warnings"
  fi
  grep -q "^NAME" "$work/$p.man" || fail "man $p shows no NAME section"
  for opt in $(grep -oE -- '(^|[][ |,])--?[a-zA-Z][a-zA-Z0-9-]*' <<<"$out" | grep -oE -- '--?[a-zA-Z][a-zA-Z0-9-]*' | sort -u); do
    grep -qF -- "$opt" "$work/$p.man" || fail "man $p does not describe $opt of its --help"
  done
done

echo "== the control from the installed prefix"
if [[ " $programs " == *" vexilstr "* ]]; then
  # A run that loads the library and saves the control's properties: the host
  # finds the library beside it under the prefix, not on the loader's path.
  if ! out=$(LD_DEBUG=files installed "$root/usr/bin/vexilstr" --tcp 127.0.0.1:9 --save "$work/sign.ctl" 2>&1); then
    fail "the installed vexilstr could not use its library: $out"
  fi
  grep -q "file=$root/usr/$moduledir/libvexilstr.so" <<<"$out" || fail "vexilstr did not load $root/usr/$moduledir/libvexilstr.so"
  [ -s "$work/sign.ctl" ] || fail "vexilstr wrote no properties"
  # The Python module finds the installed library from its own place.
  if ! found=$(PYTHONPATH="$root/usr/lib/python3/dist-packages" /usr/bin/python3 -c \
      'import vexilstr; print(vexilstr.library_path())' 2>&1); then
    fail "the installed Python module could not be imported: $found"
  elif [ "$found" != "$root/usr/$moduledir/libvexilstr.so" ]; then
    fail "the installed Python module looks for the library at $found"
  fi
fi

echo "== txhub under the prefix: its help and its simulator"
help=$(installed "$root/usr/bin/txhub" --help)
grep -qF "file://$root/usr/share/doc/vexil/help/index.html" <<<"$help" ||
  fail "the installed txhub does not find the installed help: $help"
# A demonstration job for the simulator: txhub starts the simulator from its
# own folder (nothing on PATH has it) on message ports of this test's own.
home=$work/home
cp -r "$root/usr/share/doc/vexil/examples/demo" "$home"
export XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/config VEXILSIM_INI=$work/vexilsim.ini
mkdir -m 700 "$XDG_RUNTIME_DIR"
env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen PATH=/usr/bin:/bin \
  "$root/usr/bin/txhub" --headless --home "$home" -- 1 '"Demonstration"' '"VexilSimulator"' '""' 0 0 24 0 \
  >"$work/txhub.log" 2>&1 &
txhub_pid=$!
simulator_of_root() {
  local pid
  for exe in /proc/[0-9]*/exe; do
    [ "$(readlink "$exe" 2>/dev/null)" = "$root/usr/bin/vexilsim" ] || continue
    pid=${exe#/proc/}
    sim_pids+=("${pid%/exe}")
  done
  [ ${#sim_pids[@]} -gt 0 ]
}
job_done() { [ ! -d "$home/1" ] && simulator_of_root; }
if ! wait_for 30 job_done; then
  cat "$work/txhub.log"
  fail "the installed txhub did not hand the job to the installed vexilsim"
fi
kill "$txhub_pid" 2>/dev/null
wait "$txhub_pid" 2>/dev/null
txhub_pid=

echo "== cmake --install under another prefix"
prefix=$work/prefix
if cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
  help=$(installed "$prefix/bin/txhub" --help)
  grep -qF "file://$prefix/share/doc/vexil/help/index.html" <<<"$help" ||
    fail "txhub installed under $prefix does not find its help: $help"
  grep -qx "ExecStart=$prefix/bin/txhub --headless --web 127.0.0.1:8470" "$prefix/lib/systemd/user/txhub.service" ||
    fail "the user unit under $prefix does not start $prefix/bin/txhub"
  # systemd's own reading of the unit (the manual page it names must be there too).
  out=$(MANPATH=$prefix/share/man systemd-analyze verify "$prefix/lib/systemd/user/txhub.service" 2>&1) ||
    fail "systemd-analyze verify: $out"
else
  cat "$work/install.log"
  fail "cmake --install --prefix $prefix failed"
fi

echo "== desktop-file-validate, appstreamcli, lintian"
for p in $desktop_programs; do
  f=$root/usr/share/applications/$prefix_id$p.desktop
  out=$(desktop-file-validate "$f" 2>&1) || fail "desktop-file-validate $f: $out"
  [ -z "$out" ] || echo "$out"
done
out=$(appstreamcli validate-tree --no-net "$root" 2>&1) || fail "appstreamcli validate-tree: $out"
echo "$out"
# lintian names its own refusal of root; the tags are what count.
lintian --fail-on error --info "$deb" >"$work/lintian.log" 2>&1
status=$?
grep -v '^running with root privileges' "$work/lintian.log"
[ $status -eq 0 ] || fail "lintian found errors"

if [ $failures -gt 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "the package passed"
