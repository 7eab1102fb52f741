#!/bin/sh
# The Debian package in a booted Debian: a minimal system with systemd,
# made by mmdebstrap from the configured package mirror, boots the Debian
# kernel in QEMU (software emulation) with a real parport_pc port whose
# bytes go to a file. The package was installed into it and the logger
# enabled, as a user would; the guest then runs guest/checks.sh once
# systemd has started everything, prints PASS and FAIL lines on its serial
# console and powers off. Every check needs root here (the image is made
# and the package installed into it as root); without root, mmdebstrap,
# QEMU, the kernel or the mirror the test is skipped (77) with a note.
#
# usage: run_system.sh BUILD_DIR SOURCE_DIR VERSION
# The image without the package is kept in $LPT_SYSTEM_CACHE (default
# BUILD_DIR/tests/system/cache), by its list of packages and mirror, so a
# second run in the same build makes none.
set -u
BUILD=$1
SRC=$2
VERSION=$3
BOOT_LIMIT_S=${LPT_SYSTEM_TIMEOUT:-840}
CACHE=${LPT_SYSTEM_CACHE:-$BUILD/tests/system/cache}

skip() {
  echo "SKIP: $*"
  exit 77
}
fail() {
  echo "FAIL: $*"
  exit 1
}

[ "$(id -u)" = 0 ] || skip "not root: the image is made and the package installed into it as root"
MMDEBSTRAP=$(command -v mmdebstrap) || skip "mmdebstrap is not installed (Debian package mmdebstrap)"
QEMU=$(command -v qemu-system-x86_64) || skip "qemu-system-x86_64 is not installed (Debian package qemu-system-x86)"
KERNEL=$(ls -1 /boot/vmlinuz-* 2>/dev/null | sort -V | tail -n 1)
[ -n "$KERNEL" ] || skip "no kernel /boot/vmlinuz-* (Debian package linux-image-amd64)"
KVERSION=${KERNEL#/boot/vmlinuz-}
MODULES=/lib/modules/$KVERSION
[ -d "$MODULES/kernel/drivers/parport" ] || skip "no parport modules for kernel $KVERSION in $MODULES"
command -v cpio >/dev/null || skip "cpio is not installed"
command -v depmod >/dev/null || skip "depmod is not installed (Debian package kmod)"
SUITE=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
[ -n "$SUITE" ] || skip "no VERSION_CODENAME in /etc/os-release: not a Debian release to make an image of"

WORK=$(mktemp -d "${TMPDIR:-/tmp}/lpt-system.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# The package of this build, and the same rebuilt with a higher version for
# the upgrade (its programs are other files, so running ones show as
# deleted until they are restarted).
cpack --config "$BUILD/CPackConfig.cmake" -B "$WORK/pkg" >"$WORK/cpack.log" 2>&1 || {
  cat "$WORK/cpack.log"
  fail "cpack could not build the package"
}
DEB=$WORK/pkg/lpt-tools_${VERSION}_$(dpkg --print-architecture).deb
[ -f "$DEB" ] || fail "no $DEB after cpack"
NEXT=$VERSION+1
dpkg-deb -R "$DEB" "$WORK/next" || fail "dpkg-deb -R failed"
sed -i "s/^Version: .*/Version: $NEXT/" "$WORK/next/DEBIAN/control"
dpkg-deb --root-owner-group -b "$WORK/next" "$WORK/pkg/next.deb" >/dev/null || fail "dpkg-deb -b failed"

# The image: what the package depends on (the guest has no network), and
# systemd. The mirror is the one the host's apt uses for Debian.
SOURCES=""
for file in /etc/apt/sources.list.d/*.sources /etc/apt/sources.list.d/*.list /etc/apt/sources.list; do
  [ -f "$file" ] && grep -qs "debian" "$file" && grep -qsv "^#" "$file" && { SOURCES=$file; break; }
done
[ -n "$SOURCES" ] || skip "no Debian mirror configured in /etc/apt"
depends=$(dpkg-deb -f "$DEB" Depends | tr ',' '\n' | sed -e 's/(.*)//' -e 's/|.*//' -e 's/ //g' | grep . | sort -u)
INCLUDE=$(printf '%s\n' systemd systemd-sysv udev kmod $depends | sort -u | paste -sd, -)
KEY=$( (echo "$SUITE $INCLUDE"; cat "$SOURCES") | sha256sum | cut -c1-16)
IMAGE=$CACHE/rootfs-$KEY.tar
if [ ! -f "$IMAGE" ]; then
  mkdir -p "$CACHE"
  started=$(date +%s)
  if ! "$MMDEBSTRAP" --quiet --mode=root --variant=minbase --include="$INCLUDE" \
    "$SUITE" "$WORK/rootfs.tar" "$SOURCES" >"$WORK/mmdebstrap.log" 2>&1; then
    tail -n 20 "$WORK/mmdebstrap.log"
    skip "mmdebstrap could not make a $SUITE system from the mirror in $SOURCES (see above)"
  fi
  rm -f "$CACHE"/rootfs-*.tar  # images of other package lists are of no more use
  mv "$WORK/rootfs.tar" "$IMAGE"
  echo "system: image $IMAGE made in $(($(date +%s) - started)) s"
fi

ROOT=$WORK/root
mkdir -p "$ROOT"
tar -C "$ROOT" -xf "$IMAGE" || fail "cannot unpack $IMAGE"
# The kernel's parport modules and ppdev, as linux-image-amd64 would bring
# them (the rest of its 400 MB of modules is of no use here).
mkdir -p "$ROOT/usr/lib/modules/$KVERSION/kernel/drivers/char"
cp -a "$MODULES/kernel/drivers/parport" "$ROOT/usr/lib/modules/$KVERSION/kernel/drivers/"
for module in "$MODULES"/kernel/drivers/char/ppdev.ko*; do
  [ -f "$module" ] || skip "kernel $KVERSION has no ppdev module"
  cp "$module" "$ROOT/usr/lib/modules/$KVERSION/kernel/drivers/char/"
done
cp "$MODULES/modules.order" "$MODULES/modules.builtin" "$MODULES/modules.builtin.modinfo" \
  "$ROOT/usr/lib/modules/$KVERSION/" 2>/dev/null
depmod -b "$ROOT/usr" "$KVERSION" 2>/dev/null || depmod -b "$ROOT" "$KVERSION" || fail "depmod failed"

# Installed and enabled as a user would, into the image.
cp "$DEB" "$ROOT/root/lpt-tools.deb"
cp "$WORK/pkg/next.deb" "$ROOT/root/lpt-tools-next.deb"
chroot "$ROOT" dpkg -i /root/lpt-tools.deb >"$WORK/install.log" 2>&1 || {
  cat "$WORK/install.log"
  fail "dpkg -i into the image failed"
}
chroot "$ROOT" systemctl enable stormlog >/dev/null 2>&1 || fail "systemctl enable stormlog failed in the image"
chroot "$ROOT" useradd -m -s /bin/sh tester || fail "useradd failed in the image"
mkdir -p "$ROOT/usr/local/lib/lpt-system"
cp "$SRC/tests/system/guest/checks.sh" "$ROOT/usr/local/lib/lpt-system/checks.sh"
cp "$SRC/tests/system/guest/lpt-system-checks.service" "$ROOT/etc/systemd/system/"
chroot "$ROOT" systemctl enable lpt-system-checks.service >/dev/null 2>&1 || fail "cannot enable the checks"
# No login on the console: its getty would hang up the checks' lines there.
chroot "$ROOT" systemctl mask serial-getty@ttyS0.service getty@tty1.service >/dev/null 2>&1 ||
  fail "cannot mask the console's getty"
echo "lpt-system" >"$ROOT/etc/hostname"
(cd "$ROOT" && find . | cpio -o -H newc --quiet) >"$WORK/initrd.cpio" || fail "cannot pack the image"
rm -rf "$ROOT"

echo "system: kernel $KVERSION, $SUITE image of $(du -m "$WORK/initrd.cpio" | cut -f1) MB, TCG"
started=$(date +%s)
: >"$WORK/port0378.out"
timeout "$BOOT_LIMIT_S" "$QEMU" -accel tcg -machine pc -m 2048 -smp 2 -nodefaults -display none -no-reboot \
  -kernel "$KERNEL" -initrd "$WORK/initrd.cpio" \
  -append "console=ttyS0 rdinit=/sbin/init panic=-1 quiet loglevel=3 systemd.show_status=0" \
  -serial "file:$WORK/console.log" -parallel "file:$WORK/port0378.out" </dev/null
qemu_rc=$?
echo "system: the guest ran $(($(date +%s) - started)) s (qemu exit $qemu_rc)"
# The whole console stays beside the build, for a look after a failure.
mkdir -p "$BUILD/tests/system"
tr -d '\r' <"$WORK/console.log" >"$BUILD/tests/system/console.log"
grep -E '^(PASS|FAIL|NOTE|DONE)' "$BUILD/tests/system/console.log" >"$WORK/results.txt"
cat "$WORK/results.txt"
if ! grep -qx "DONE" "$WORK/results.txt"; then
  echo "--- the guest's console ($BUILD/tests/system/console.log):"
  tail -n 60 "$BUILD/tests/system/console.log"
  fail "the guest did not finish its checks"
fi
grep -q "^FAIL" "$WORK/results.txt" && fail "$(grep -c "^FAIL" "$WORK/results.txt") check(s) failed"
[ -s "$WORK/port0378.out" ] || fail "nothing reached the real port (parport_pc on 378h)"
echo "system: $(grep -c "^PASS" "$WORK/results.txt") checks passed"
exit 0
