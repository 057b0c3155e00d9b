#!/usr/bin/env bash
# Installs the main package and python3-vexilstr with dpkg, imports the
# module, and removes the module's package again, all in a copy-on-write view
# of this machine: an overlay over / whose changes go to a tmpfs, in the
# mount namespace this script runs in (unshare --mount), so nothing reaches
# the real system and the view goes when the namespace does.
# Usage: unshare --mount install_in_view.sh SCRATCH MAIN.deb PYTHON.deb LIBRARY
# (SCRATCH: an empty folder, which the view is made in.)
set -euo pipefail
scratch=$1 main=$2 python=$3 library=$4

mount --make-rprivate /
mount -t tmpfs -o size=512m tmpfs "$scratch"
mkdir "$scratch/upper" "$scratch/work" "$scratch/view"
view=$scratch/view
mount -t overlay overlay -o "lowerdir=/,upperdir=$scratch/upper,workdir=$scratch/work" "$view"
mount -t proc proc "$view/proc"
mount --rbind /dev "$view/dev"
mkdir -p "$view/debs"
cp "$main" "$python" "$view/debs/"
main=$(basename "$main") python=$(basename "$python")

in_view() { chroot "$view" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"; }

in_view dpkg -i "/debs/$main" "/debs/$python" >/dev/null
status=0
compiled=$(in_view sh -c 'ls /usr/lib/python3/dist-packages/__pycache__/vexilstr.cpython-*.pyc 2>/dev/null')
if [ -z "$compiled" ]; then
  echo "FAIL: installing python3-vexilstr byte-compiled nothing"
  status=1
fi
found=$(in_view python3 -c 'import vexilstr; print(vexilstr.library_path())' 2>&1) || true
if [ "$found" != "$library" ]; then
  echo "FAIL: the installed module finds the control at $found, not $library"
  status=1
fi
in_view dpkg --purge python3-vexilstr >/dev/null
left=$(in_view sh -c 'ls -d /usr/lib/python3/dist-packages/vexilstr* /usr/lib/python3/dist-packages/__pycache__/vexilstr* /usr/share/doc/python3-vexilstr 2>/dev/null' || true)
if [ -n "$left" ]; then
  echo "FAIL: removing python3-vexilstr left $left"
  status=1
fi
in_view dpkg --purge vexil >/dev/null
[ $status -eq 0 ] && echo "installed ($compiled), imported, removed without leftovers"
exit $status
