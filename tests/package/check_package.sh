#!/usr/bin/env bash
# Builds the Debian packages from a finished build folder and checks them as
# a user's machine would see them: their files, the hardening of every
# program and library, no path of the build machine in any installed file,
# the same packages from a second build in other folders, the Python
# module's install and removal, and Debian's checkers.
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

# The packages' dates come from the last commit (or a fixed day outside a
# repository), so a rebuild of one commit gives the same bytes.
SOURCE_DATE_EPOCH=$(git -C "$source" log -1 --format=%ct 2>/dev/null || echo 1748865600)
export SOURCE_DATE_EPOCH

# cpack_into BUILD OUT: the packages of BUILD in OUT.
cpack_into() {
  if ! cpack -G DEB --config "$1/CPackConfig.cmake" -B "$2" >"$2.log" 2>&1; then
    cat "$2.log"
    return 1
  fi
  rm -rf "$2/_CPack_Packages"
}

echo "== building the packages"
cpack_into "$build" "$work/out" || { echo "FAIL: cpack did not build the packages" >&2; exit 1; }
ls "$work"/out/
deb=$(ls "$work"/out/vexil_*.deb)
python_deb=$(ls "$work"/out/python3-vexilstr_*_all.deb)
designer_deb=$(ls "$work"/out/vexilstr-designer-plugin_*.deb 2>/dev/null)
debs=("$deb" "$python_deb" $designer_deb)

echo "== its control fields"
dpkg-deb -f "$deb" Package Version Depends Description | tee "$work/control"
depends=$(dpkg-deb -f "$deb" Depends)
# Computed from the programs' links: the C and C++ runtimes, Qt, CUPS.
for lib in libc6 libstdc++6 libqt6core6 libqt6widgets6 libcups2; do
  [[ ", $depends," == *", $lib "* || ", $depends," == *", $lib,"* ]] || fail "Depends lacks $lib: $depends"
done
[ "$(dpkg-deb -f "$deb" Version)" = "$version-1" ] || fail "the package's version is not $version-1"
# Only the plugin's package pulls in Qt Designer.
[[ "$depends" == *libqt6designer* ]] && fail "the main package depends on Qt Designer: $depends"
if [ -n "$designer_deb" ]; then
  [[ "$(dpkg-deb -f "$designer_deb" Depends)" == *libqt6designer6* ]] || fail "the plugin's package does not depend on Qt Designer"
fi
python_depends=$(dpkg-deb -f "$python_deb" Depends)
[[ "$python_depends" == *"python3:any"* && "$python_depends" == *"vexil (= $version-1)"* ]] ||
  fail "python3-vexilstr's Depends lacks python3:any or vexil (= $version-1): $python_depends"
# The change log names every program.
changelog=$(dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/doc/vexil/changelog.Debian.gz | gzip -dc)
for p in $programs; do
  grep -qw -- "$p" <<<"$changelog" || fail "the change log does not name $p"
done

echo "== its files"
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/files"
expect=(/usr/share/doc/vexil/help/index.html /usr/share/doc/vexil/help/service.html
  /usr/share/doc/vexil/copyright /usr/share/doc/vexil/changelog.Debian.gz
  /usr/share/doc/vexil/examples/demo/locbook.ini /usr/share/doc-base/vexil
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
grep -E 'vexilstr\.py$|designer' "$work/files" | sed 's/^/  in the main package: /' | grep . &&
  fail "the Python module or the Designer plugin in the main package"
dpkg-deb -c "$python_deb" | grep -q ' \./usr/lib/python3/dist-packages/vexilstr\.py$' ||
  fail "python3-vexilstr lacks /usr/lib/python3/dist-packages/vexilstr.py"

echo "== installed into a throwaway root"
root=$work/root
for d in "${debs[@]}"; do
  dpkg-deb -x "$d" "$root" || fail "dpkg-deb -x $d failed"
done
grep -qx "Index: /usr/share/doc/vexil/help/index.html" "$root/usr/share/doc-base/vexil" ||
  fail "the doc-base entry does not name /usr/share/doc/vexil/help/index.html"

# hardened FILE: the checks of Debian's hardening on one ELF file, each
# failure named. Read-only relocations bound at start (RELRO, BIND_NOW), the
# stack protector, and fortified calls: at least one where the file calls a
# function that glibc checks (lintian's list of them, which leaves out those
# whose sizes are mostly known only at run time, such as memcpy: a file with
# none of them has nothing to fortify).
fortifiable=$(grep -v '^#' /usr/share/lintian/data/binaries/hardened-functions | grep .)
hardened() {
  local f=$1 imports
  readelf -lW "$f" | grep -q GNU_RELRO || fail "$f: no RELRO"
  readelf -dW "$f" | grep -Eq '\(BIND_NOW\)|\(FLAGS(_1)?\).*\bNOW\b' || fail "$f: not bound at start (no BIND_NOW)"
  imports=$(nm -D --undefined-only "$f" | awk '{print $2}' | sed 's/@.*//')
  grep -qx __stack_chk_fail <<<"$imports" || fail "$f: no stack protector"
  if ! grep -Eq '^__.+_chk$' <<<"$(grep -vx __stack_chk_fail <<<"$imports")" &&
    grep -qxFf <(echo "$fortifiable") <<<"$imports"; then
    fail "$f: no fortified call"
  fi
}
echo "== hardening"
elves=0
while IFS= read -r f; do
  [[ "$(file -b "$f")" == ELF* ]] || continue
  hardened "$f"
  elves=$((elves + 1))
done < <(find "$root" -type f)
echo "$elves ELF files"
[ "$elves" -gt 0 ] || fail "no ELF file in the packages"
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
  # Every bracket of an option's form is closed on its own line.
  awk '{ o = gsub(/\[/, "["); c = gsub(/\]/, "]"); if (o != c) print }' "$work/$p.man" |
    sed "s/^/  unbalanced in man $p: /" | grep . && fail "man $p shows an unclosed bracket"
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
  # Unstripped, so debug information shows too: no file names the folders
  # of the source or the build.
  grep -rlF -e "$source" -e "$build" "$prefix" | sed 's/^/  names the build machine: /' | grep . &&
    fail "installed files name the source or build folder"
  # The module goes where the interpreter looks under the prefix, and finds
  # the control from there.
  site=$(/usr/bin/python3 "$source/packaging/python_site.py" "$prefix")
  if ! found=$(PYTHONPATH="$prefix/$site" /usr/bin/python3 -c 'import vexilstr; print(vexilstr.library_path())' 2>&1); then
    fail "the module under $prefix/$site could not be imported: $found"
  elif [ "$found" != "$prefix/$moduledir/libvexilstr.so" ]; then
    fail "the module under $prefix/$site looks for the library at $found"
  fi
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

# /usr/local, where `cmake --install` goes by default, gives a folder that
# the system's interpreter searches; /usr gives the package's.
for p in /usr/local /usr; do
  site=$(/usr/bin/python3 "$source/packaging/python_site.py" "$p")
  /usr/bin/python3 -c 'import sys; sys.exit(sys.argv[1] not in sys.path)' "$p/$site" ||
    fail "python_site.py gives $p/$site, which the interpreter does not search"
done
[ "$(/usr/bin/python3 "$source/packaging/python_site.py" /usr)" = lib/python3/dist-packages ] ||
  fail "python_site.py does not give lib/python3/dist-packages for /usr"

echo "== no path of the build machine in any installed file"
grep -rlF -e "$source" -e "$build" "$root" | sed 's/^/  names the build machine: /' | grep . &&
  fail "packaged files name the source or build folder"

echo "== python3-vexilstr installed, byte-compiled and removed by dpkg"
# dpkg runs in a copy-on-write view of this machine (an overlay in a mount
# namespace of its own), so the real system is left as it was.
if [ "$(id -u)" -ne 0 ] || ! command -v unshare >/dev/null; then
  echo "SKIP: installing packages needs root and unshare"
else
  mkdir "$work/view"
  if ! out=$(unshare --mount bash "$(dirname "${BASH_SOURCE[0]}")/install_in_view.sh" "$work/view" \
    "$deb" "$python_deb" "/usr/$moduledir/libvexilstr.so" 2>&1); then
    fail "python3-vexilstr's install and removal: $out"
  fi
  echo "$out"
fi

echo "== the same packages from a second build in other folders"
# A copy of the source tree (its build folders left out), built where the
# first build lies in its tree, as a second clone of the same commit would
# be: only what the packages hold, with the first build's type and compilers.
cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
copy=$work/src2
build2=$work/build2
[[ "$build" == "$source"/* ]] && build2=$copy/${build#"$source"/}
mkdir -p "$copy"
tar -C "$source" --exclude=./build --exclude="./${build#"$source"/}" -cf - . | tar -C "$copy" -xf -
started=$SECONDS
if cmake -S "$copy" -B "$build2" -G Ninja -DCMAKE_BUILD_TYPE="$(cache CMAKE_BUILD_TYPE)" \
  -DCMAKE_C_COMPILER="$(cache CMAKE_C_COMPILER)" -DCMAKE_CXX_COMPILER="$(cache CMAKE_CXX_COMPILER)" \
  -DVEXIL_BENCHMARKS=OFF -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >"$work/build2.log" 2>&1 &&
  cmake --build "$build2" --target vexil_packaged -j "$(nproc)" >>"$work/build2.log" 2>&1 &&
  cpack_into "$build2" "$work/out2"; then
  echo "second build and packages: $((SECONDS - started)) s"
  for d in "${debs[@]}"; do
    other=$work/out2/$(basename "$d")
    if [ ! -f "$other" ]; then
      fail "the second build made no $(basename "$d")"
    elif ! cmp -s "$d" "$other"; then
      fail "$(basename "$d") differs between the two builds"
      if command -v diffoscope >/dev/null; then
        diffoscope --text - "$d" "$other" | head -100
      else
        mkdir -p "$work/x1" "$work/x2"
        dpkg-deb -R "$d" "$work/x1" && dpkg-deb -R "$other" "$work/x2" && diff -rq "$work/x1" "$work/x2"
        rm -rf "$work/x1" "$work/x2"
      fi
    fi
  done
else
  tail -30 "$work/build2.log"
  fail "the second build failed"
fi
rm -rf "$build2" "$copy"

echo "== desktop-file-validate, appstreamcli, lintian"
for p in $desktop_programs; do
  f=$root/usr/share/applications/$prefix_id$p.desktop
  out=$(desktop-file-validate "$f" 2>&1) || fail "desktop-file-validate $f: $out"
  [ -z "$out" ] || echo "$out"
done
out=$(appstreamcli validate-tree --no-net "$root" 2>&1) || fail "appstreamcli validate-tree: $out"
echo "$out"
# lintian names its own refusal of root; the tags are what count. Pedantic,
# with the informational tags, so that every hardening tag shows.
lintian --fail-on error --pedantic -I --info "${debs[@]}" >"$work/lintian.log" 2>&1
status=$?
grep -v '^running with root privileges' "$work/lintian.log"
[ $status -eq 0 ] || fail "lintian found errors"
grep -E '^[EWIP]: .*: hardening-' "$work/lintian.log" && fail "lintian finds the packages unhardened"

if [ $failures -gt 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "the package passed"
