#!/bin/sh
# The kernel's GPIO simulator (gpio-sim) as a module for the Debian kernel
# the emulated PC boots, which has neither it nor the irq simulator it needs:
# gpio-sim.c and gpiolib.h from the kernel's source package, and irq_sim.c
# linked into the same module (its exports dropped). The kernel does not
# export irq_to_desc, so the irq simulator's one call through it becomes
# the exported generic_handle_domain_irq, the same flow handler. gpio-sim
# reads gpiolib's private structs, so source, headers and image must be of
# the same package version.
#
# usage: gpiosim.sh KERNEL_VERSION OUT_DIR   -> OUT_DIR/gpio-sim.ko
# Exit 77 with a note when a package is missing, 1 when the build fails.
set -u
VERSION=$1
OUT=$2
TARBALL=/usr/src/linux-source-6.1.tar.xz

skip() {
  echo "$*"
  exit 77
}

[ -f "$TARBALL" ] || skip "no $TARBALL (Debian package linux-source-6.1)"
[ -d "/lib/modules/$VERSION/build" ] || skip "no headers of kernel $VERSION (Debian package linux-headers-$VERSION)"
version_of() { dpkg-query -W -f='${Version}' "$1" 2>/dev/null; }
image=$(version_of "linux-image-$VERSION")
source=$(version_of linux-source-6.1)
headers=$(version_of "linux-headers-$VERSION")
[ -n "$image" ] && [ "$image" = "$source" ] && [ "$image" = "$headers" ] ||
  skip "kernel image ($image), headers ($headers) and linux-source-6.1 ($source) differ in version: install the same"

mkdir -p "$OUT/src" || exit 1
tar -xJf "$TARBALL" -C "$OUT/src" --strip-components=1 \
  linux-source-6.1/drivers/gpio/gpio-sim.c linux-source-6.1/drivers/gpio/gpiolib.h \
  linux-source-6.1/kernel/irq/irq_sim.c || { echo "cannot unpack $TARBALL"; exit 1; }
mod=$OUT/module
mkdir -p "$mod"
cp "$OUT/src/drivers/gpio/gpio-sim.c" "$mod/gpio-sim-main.c"
cp "$OUT/src/drivers/gpio/gpiolib.h" "$mod/gpiolib.h"
sed -e '/^EXPORT_SYMBOL_GPL(/d' \
  -e '/^\tint irqnum;$/d' \
  -e '/irqnum = irq_find_mapping(work_ctx->domain, offset);/d' \
  -e 's/handle_simple_irq(irq_to_desc(irqnum));/generic_handle_domain_irq(work_ctx->domain, offset);/' \
  "$OUT/src/kernel/irq/irq_sim.c" >"$mod/irq_sim.c"
# A source that no longer reads as expected must fail loudly, not build
# something else.
grep -q 'generic_handle_domain_irq(work_ctx->domain, offset);' "$mod/irq_sim.c" &&
  ! grep -q 'irq_to_desc\|EXPORT_SYMBOL' "$mod/irq_sim.c" ||
  { echo "irq_sim.c of linux-source-6.1 $source does not take the change"; exit 1; }
printf 'obj-m := gpio-sim.o\ngpio-sim-y := gpio-sim-main.o irq_sim.o\n' >"$mod/Kbuild"
make -s -C "/lib/modules/$VERSION/build" M="$mod" modules >"$OUT/build.log" 2>&1 ||
  { cat "$OUT/build.log"; echo "gpio-sim does not build"; exit 1; }
grep -i 'undefined' "$OUT/build.log" && { echo "gpio-sim needs symbols the kernel does not export"; exit 1; }
cp "$mod/gpio-sim.ko" "$OUT/gpio-sim.ko"
