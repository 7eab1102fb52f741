#!/bin/sh
# The Linux programs on an emulated PC against the real kernel drivers: a
# small initramfs (busybox, the parport, parport_pc, ppdev and lp modules of
# the installed Debian kernel, the GPIO simulator built for it (gpiosim.sh),
# the programs with their shared libraries,
# tmux, terminfo and the C.UTF-8 locale) boots in QEMU with software
# emulation and two ISA parallel ports (0378h and 0278h), whose strobed
# bytes go to files here. The guest runs the cases in guest/ and cases/ and prints PASS and
# FAIL lines on its serial console; this script fails on any FAIL and on a
# guest that did not finish, and skips (77) only when QEMU, the kernel or its
# modules are not installed.
#
# usage: run_vm.sh SOURCE_DIR PROGRAM...   (PROGRAM: built Linux programs,
#                                           and the port helper vm_porthelper)
# LPT_VM_CASES=20-porttest runs only the cases whose names match (a glob).
# LPT_VM_GPIO=OFF: the programs have no GPIO backend; the GPIO case skips.
set -u
SRC=$1
shift
BOOT_LIMIT_S=${LPT_VM_TIMEOUT:-270}

skip() {
  echo "SKIP: $*"
  exit 77
}

QEMU=$(command -v qemu-system-x86_64) || skip "qemu-system-x86_64 is not installed (Debian: qemu-system-x86)"
KERNEL=$(ls -1 /boot/vmlinuz-* 2>/dev/null | sort -V | tail -n 1)
[ -n "$KERNEL" ] || skip "no kernel /boot/vmlinuz-* (Debian: linux-image-amd64)"
[ -r "$KERNEL" ] || skip "$KERNEL cannot be read by $(id -un)"
VERSION=${KERNEL#/boot/vmlinuz-}
MODULES=/lib/modules/$VERSION
[ -d "$MODULES" ] || skip "no modules for kernel $VERSION in $MODULES"
BUSYBOX=$(command -v busybox) || skip "busybox is not installed (Debian: busybox-static)"
command -v cpio >/dev/null || skip "cpio is not installed (Debian: cpio)"
TMUX=$(command -v tmux) || skip "tmux is not installed (Debian: tmux)"

WORK=$(mktemp -d "${TMPDIR:-/tmp}/lpt-vm.XXXXXX")
trap 'rm -rf "$WORK"' EXIT INT TERM
ROOT=$WORK/root

# A file into the image at the same path, or at `dest`.
put() {  # file [dest]
  _dest=$ROOT${2:-$1}
  mkdir -p "$(dirname "$_dest")"
  cp -L "$1" "$_dest"
}

# A program with the shared libraries and the loader it needs.
put_with_libraries() {  # file dest
  put "$1" "$2"
  for _lib in $(ldd "$1" 2>/dev/null | awk '$2 == "=>" && $3 ~ /^\// { print $3 } $1 ~ /^\// { print $1 }'); do
    [ -e "$ROOT$_lib" ] || put "$_lib"
  done
}

# A kernel module, uncompressed for busybox's insmod.
put_module() {  # name
  _found=$(find "$MODULES/kernel" -name "$1.ko" -o -name "$1.ko.xz" -o -name "$1.ko.zst" -o -name "$1.ko.gz" |
    head -n 1)
  [ -n "$_found" ] || skip "kernel $VERSION has no module $1 in $MODULES"
  _dest=$ROOT/lib/modules/vm/$1.ko
  case $_found in
    *.xz) xz -dc "$_found" >"$_dest" ;;
    *.zst) zstd -qdc "$_found" >"$_dest" ;;
    *.gz) gzip -dc "$_found" >"$_dest" ;;
    *) cp "$_found" "$_dest" ;;
  esac || { echo "FAIL: cannot unpack $_found"; exit 1; }
}

mkdir -p "$ROOT/lib/modules/vm" "$ROOT/etc" "$ROOT/vm/cases" "$ROOT/opt/lpt/bin" \
  "$ROOT/root/Zorodavi" "$ROOT/home/tester/Zorodavi" "$ROOT/home/lpuser/Zorodavi"
put_with_libraries "$BUSYBOX" /bin/busybox
for module in parport parport_pc ppdev lp; do put_module "$module"; done
# The GPIO simulator, built for this kernel, with configfs, through which
# the guest makes its chip; where a package is missing the GPIO case says
# why and skips.
if [ "${LPT_VM_GPIO:-ON}" != ON ]; then
  gpio_note="the programs were built without LPT_ACCESS=gpio (Debian package libgpiod-dev)"
  gpio_built=77
else
  gpio_note=$(sh "$SRC/tests/vm/gpiosim.sh" "$VERSION" "$WORK/gpiosim" 2>&1)
  gpio_built=$?
fi
case $gpio_built in
  0)
    cp "$WORK/gpiosim/gpio-sim.ko" "$ROOT/lib/modules/vm/gpio-sim.ko"
    if ! (put_module configfs) >/dev/null && ! grep -qx CONFIG_CONFIGFS_FS=y "/boot/config-$VERSION" 2>/dev/null; then
      echo "kernel $VERSION has no configfs" >"$ROOT/vm/gpio-skip"
    fi
    ;;
  77) echo "$gpio_note" >"$ROOT/vm/gpio-skip" ;;
  *)
    echo "$gpio_note"
    echo "FAIL: the GPIO simulator module does not build"
    exit 1
    ;;
esac
for program in "$@"; do put_with_libraries "$program" "/opt/lpt/bin/$(basename "$program")"; done
put_with_libraries "$TMUX" /usr/bin/tmux
put /usr/lib/locale/C.utf8/LC_CTYPE
for dir in /usr/lib/locale/C.utf8/*; do
  [ -d "$dir" ] || put "$dir"
done
for entry in s/screen s/screen-256color t/tmux t/tmux-256color l/linux v/vt100 d/dumb; do
  for base in /lib/terminfo /usr/share/terminfo /etc/terminfo; do
    [ -e "$base/$entry" ] && put "$base/$entry"
  done
done
cat >"$ROOT/etc/passwd" <<'PASSWD'
root:x:0:0:root:/root:/bin/sh
tester:x:1000:1000:outside group lp:/home/tester:/bin/sh
lpuser:x:1001:1001:in group lp:/home/lpuser:/bin/sh
nobody:x:65534:65534:nobody:/nonexistent:/bin/sh
PASSWD
cat >"$ROOT/etc/group" <<'GROUP'
root:x:0:
lp:x:7:lpuser
tester:x:1000:
lpuser:x:1001:
nogroup:x:65534:
GROUP
printf 'passwd: files\ngroup: files\n' >"$ROOT/etc/nsswitch.conf"
put "$SRC/tests/vm/guest/init" /init
put "$SRC/tests/vm/guest/lib.sh" /vm/lib.sh
put "$SRC/tests/e2e/tmux_lib.sh" /vm/tmux_lib.sh
cp "$SRC"/tests/vm/cases/${LPT_VM_CASES:-*}.sh "$ROOT/vm/cases/" || { echo "FAIL: no case ${LPT_VM_CASES:-}"; exit 1; }
# The service case speaks the notify protocol, which a build without
# libsystemd leaves out of stormlog.
if [ "${LPT_VM_NOTIFY:-1}" = 0 ] && [ -e "$ROOT/vm/cases/70-service.sh" ]; then
  rm "$ROOT/vm/cases/70-service.sh"
  echo "SKIP: case 70-service: stormlog is built without the notify protocol (Debian: libsystemd-dev)"
fi
chmod 755 "$ROOT/init"
(cd "$ROOT" && find . | cpio -o -H newc -R 0:0 --quiet) >"$WORK/initrd.cpio" || {
  echo "FAIL: cannot pack the initramfs"
  exit 1
}

echo "vm: kernel $VERSION, $(du -k "$WORK/initrd.cpio" | cut -f1) KB initramfs, TCG"
started=$(date +%s)
: >"$WORK/port0378.out"
: >"$WORK/port0278.out"
timeout "$BOOT_LIMIT_S" "$QEMU" -accel tcg -machine pc -m 384 -smp 1 -nodefaults -display none -no-reboot \
  -kernel "$KERNEL" -initrd "$WORK/initrd.cpio" -append "console=ttyS0 panic=-1 quiet loglevel=1" \
  -serial "file:$WORK/console.log" \
  -parallel "file:$WORK/port0378.out" -parallel "file:$WORK/port0278.out" </dev/null
qemu_rc=$?
echo "vm: the guest ran $(($(date +%s) - started)) s (qemu exit $qemu_rc)"

tr -d '\r' <"$WORK/console.log" >"$WORK/console.txt"
cat "$WORK/console.txt"

# The output file checks the guest asked for.
grep '^EXPECT-OUTPUT ' "$WORK/console.txt" | while read -r _ name port bytes; do
  got=$(od -An -tx1 -v "$WORK/port$port.out" | tr -d ' \n' | tr 'a-f' 'A-F')
  if [ "$got" = "$bytes" ]; then
    echo "PASS $name port $port put out $bytes"
  else
    echo "FAIL $name port $port put out '$got', expected $bytes"
  fi
done >"$WORK/host.txt"
# A case that broke off lost its remaining checks.
sed -n 's/^CASE \([^ ]*\) at .*/\1/p' "$WORK/console.txt" | while read -r name; do
  grep -qx "CASE-DONE $name" "$WORK/console.txt" || echo "FAIL [$name]: the case broke off"
done >>"$WORK/host.txt"
cat "$WORK/host.txt"

passes=$(cat "$WORK/console.txt" "$WORK/host.txt" | grep -c '^PASS ')
failures=$(cat "$WORK/console.txt" "$WORK/host.txt" | grep -c '^FAIL ')
echo "vm: $passes passed, $failures failed"
if ! grep -q '^VM-DONE' "$WORK/console.txt"; then
  echo "FAIL: the guest did not finish (limit $BOOT_LIMIT_S s)"
  exit 1
fi
[ "$failures" -eq 0 ] && [ "$passes" -gt 0 ]
