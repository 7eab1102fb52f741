#!/bin/sh
# The Debian package as a user meets it: built with the README's command,
# its files checked, lintian without an error; then, as root, installed with
# dpkg, each program's --version, the manual page found by man, porttest run
# on the bench in tmux to its main screen and ended with F10, and the package
# removed without a file left behind. As another user the install part is
# skipped (exit 77, a skip for ctest). A package that is installed already
# is left alone; one removed but not purged is installed over its kept
# settings and left removed again; one installed here is removed on any
# way out.
#
# usage: package_test.sh BUILD_DIR SOURCE_DIR VERSION
set -u
export LC_ALL=C.UTF-8

BUILD=$1
SOURCE=$2
VERSION=$3
CMAKE=${CMAKE:-cmake}
SIZE_LIMIT=1000000
# Runs from other checkouts on the same machine install the same package.
LOCK=${LPT_PACKAGE_LOCK:-/run/lock/lpt-tools-package-test.lock}
SCENARIO=installed
# shellcheck source=../e2e/tmux_lib.sh
. "$(dirname "$0")/../e2e/tmux_lib.sh"
E2E_WHAT="installed porttest"
e2e_begin package
# A signal ends the run, through the cleanup that removes what it installed.
trap e2e_cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# dpkg with its output in $WORK/dpkg.log; while apt or dpkg runs for
# somebody else, it is tried again for up to 10 minutes.
dpkg_waiting() {
  _tries=0
  while ! dpkg "$@" >"$WORK/dpkg.log" 2>&1; do
    grep -q "lock" "$WORK/dpkg.log" && [ $_tries -lt 300 ] || return 1
    _tries=$((_tries + 1))
    sleep 2
  done
}

INSTALLED=0
# Removed but not purged before: the administrator's settings are theirs,
# so the run ends removed again, not purged.
LEAVE_AS=-P
e2e_cleanup_more() {
  if [ "$INSTALLED" = 1 ]; then
    if ! dpkg_waiting "$LEAVE_AS" lpt-tools; then
      echo "FAIL: lpt-tools could not be removed again:"
      cat "$WORK/dpkg.log"
    fi
    INSTALLED=0
  fi
}

bad() {
  echo "FAIL: $*"
  FAILURES=$((FAILURES + 1))
}

stop() {
  bad "$*"
  e2e_end ""
}

if ! "$CMAKE" --build "$BUILD" --target package >"$WORK/build.log" 2>&1; then
  cat "$WORK/build.log"
  stop "cmake --build $BUILD --target package failed"
fi
deb=$BUILD/lpt-tools_${VERSION}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || stop "no $deb after the build"
size=$(stat -c %s "$deb")
echo "package: $deb, $size bytes"
[ "$size" -lt "$SIZE_LIMIT" ] || bad "the package has $size bytes, over $SIZE_LIMIT"

# The files, unpacked as dpkg would install them.
root=$WORK/root
dpkg-deb -x "$deb" "$root" || stop "dpkg-deb -x failed"
dpkg-deb -e "$deb" "$WORK/control" || stop "dpkg-deb -e failed"
dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -e 's|^\./|/|' -e '/\/$/d' >"$WORK/files"

# The maintainer scripts of the units, as Debian's helpers would make them;
# none that the units do not need.
units=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -n 's|^\./usr/lib/systemd/system/\(.*\.service\)$|\1|p')
for script in preinst config; do
  [ -e "$WORK/control/$script" ] && bad "the package has a maintainer script it does not need: $script"
done
for script in postinst prerm postrm; do
  if [ -z "$units" ]; then
    [ -e "$WORK/control/$script" ] && bad "$script without a unit to look after"
    continue
  fi
  [ -x "$WORK/control/$script" ] || { bad "no executable maintainer script $script"; continue; }
  sh -n "$WORK/control/$script" || bad "$script is no valid shell script"
  for unit in $units; do
    grep -q "^UNITS=\".*$unit" "$WORK/control/$script" || bad "$script does not look after $unit"
  done
done
if echo "$units" | grep -qx stormlog.service; then
  [ "$(grep -v '^#' "$root/usr/lib/modules-load.d/lpt-tools.conf" 2>/dev/null)" = ppdev ] ||
    bad "no modules-load.d file that loads ppdev before the logger"
  grep -q 'TAG+="systemd"' "$root/usr/lib/udev/rules.d/60-lpt-tools.rules" 2>/dev/null ||
    bad "no udev rule that makes the ppdev nodes systemd devices"
fi
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libncursesw6; do
  case "$depends" in
    *"$library "*) ;;
    *) bad "Depends lacks $library (dpkg-shlibdeps): $depends" ;;
  esac
done
# The libraries stormstat opens itself for --serve and --mqtt, which
# dpkg-shlibdeps cannot see.
for pair in libmicrohttpd.so.12:libmicrohttpd12 libmosquitto.so.1:libmosquitto1; do
  if grep -qaF "${pair%%:*}" "$root/usr/bin/stormstat" 2>/dev/null; then
    case "$depends, " in
      *"${pair#*:}, "* | *"${pair#*:} "*) ;;
      *) bad "Depends lacks ${pair#*:}, which stormstat opens: $depends" ;;
    esac
  fi
done
[ "$(dpkg-deb -f "$deb" Version)" = "$VERSION" ] || bad "Version is not $VERSION"

programs=$(ls "$root/usr/bin")
for program in porttest ifctest stormlog portcheck stormstat; do
  [ -x "$root/usr/bin/$program" ] || bad "no /usr/bin/$program"
done
# Every program with its page, compressed as Debian does, and its version.
for program in $programs; do
  page=$root/usr/share/man/man1/$program.1.gz
  if [ ! -f "$page" ]; then
    bad "/usr/bin/$program has no manual page"
  elif ! gzip -9n -c "$SOURCE/man/$program.1" | cmp -s - "$page"; then
    bad "$program.1.gz is not man/$program.1 compressed with gzip -9n"
  fi
  got=$("$root/usr/bin/$program" --version 2>&1)
  [ "$got" = "$program $VERSION" ] || bad "$program --version printed \"$got\""
done
for page in "$root"/usr/share/man/man1/*; do
  program=$(basename "$page" .1.gz)
  [ -x "$root/usr/bin/$program" ] || bad "manual page $(basename "$page") without its program"
done

docs=$root/usr/share/doc/lpt-tools
grep -q "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" "$docs/copyright" ||
  bad "no machine-readable copyright file"
gzip -9n -c "$SOURCE/README.md" | cmp -s - "$docs/README.md.gz" || bad "README.md.gz is not the README"
[ "$(zcat "$docs/changelog.gz" | head -n 1)" = "lpt-tools ($VERSION) unstable; urgency=medium" ] ||
  bad "the changelog does not begin with version $VERSION"

# The DOS programs where the build made them, and none of the test images.
dos=$root/usr/share/lpt-tools/dos
if [ -f "$BUILD/dos/PORTTEST.COM" ]; then
  for image in PORTTEST.COM IFCTEST.COM STORMLOG.COM PORTCHK.COM; do
    [ -f "$dos/$image" ] || bad "no /usr/share/lpt-tools/dos/$image"
  done
  for image in "$dos"/*; do
    cmp -s "$image" "$BUILD/dos/$(basename "$image")" || bad "$(basename "$image") is not the build's image"
  done
  for image in RUNKEYS.COM PROBE.COM CORECHK.COM; do
    [ -e "$dos/$image" ] && bad "the test image $image is in the package"
  done
elif [ -e "$dos" ]; then
  bad "/usr/share/lpt-tools/dos without a DOS build"
fi

# Lintian's warnings are shown; an error fails.
if lintian --fail-on error "$deb" >"$WORK/lintian.log" 2>&1; then
  sed 's/^/lintian: /' "$WORK/lintian.log"
else
  cat "$WORK/lintian.log"
  bad "lintian found errors"
fi

if [ "$(id -u)" != 0 ]; then
  [ "$FAILURES" -eq 0 ] || e2e_end ""
  echo "SKIP: not root, so the package was built and checked but not installed (dpkg -i needs root)"
  exit 77
fi

exec 9>"$LOCK"
flock -w 600 9 || stop "another run held $LOCK for 10 minutes"
state=$(dpkg-query -W -f '${db:Status-Status}' lpt-tools 2>/dev/null)
case "$state" in
  "" | not-installed) ;;
  config-files)
    LEAVE_AS=-r
    echo "note: lpt-tools was removed but not purged here: its settings are kept, and it is left so again"
    ;;
  *)
    [ "$FAILURES" -eq 0 ] || e2e_end ""
    echo "SKIP: lpt-tools is $state on this system already; it is left alone and not installed again"
    exit 77
    ;;
esac

# A system set to leave out manual pages and documents (a slim container)
# still gets all of this package, so that what follows sees what a full
# system gets.
INSTALLED=1
# Settings kept from before stay as they are (no question asked).
if ! dpkg_waiting --path-include='*' --force-confold -i "$deb"; then
  cat "$WORK/dpkg.log"
  stop "dpkg -i failed"
fi
while read -r file; do
  [ -e "$file" ] || bad "$file not installed"
done <"$WORK/files"
for program in $programs; do
  got=$("/usr/bin/$program" --version 2>&1)
  [ "$got" = "$program $VERSION" ] || bad "installed $program --version printed \"$got\""
done
man -aw porttest 2>&1 | grep -qx /usr/share/man/man1/porttest.1.gz ||
  bad "man -w porttest: $(man -aw porttest 2>&1)"

write_runner <<RUN
LPT_BENCH=ports=378,plug=loopback /usr/bin/porttest 2>"$WORK/\$name.err"
RUN
if run_in_pane "$SCENARIO"; then
  if wait_for_text "Nur 1 parallele Schnittstelle vorhanden !"; then
    keys J Enter
    wait_for_text "Bitte wählen Sie" && keys Enter
    if wait_for_text "Testprogramm für parallele Schnittstelle"; then
      expect_cells 5 3 "Datenbyteinhalt LPT1:"
      keys F10
      wait_for_exit 0
      [ -s "$WORK/$SCENARIO.err" ] && fail "porttest wrote to stderr: $(cat "$WORK/$SCENARIO.err")"
    fi
  fi
  finish
fi

# Each unit as systemd finds it installed: nothing to say about it, not
# enabled, and its settings in /etc/default a conffile.
for unit in $(grep '^/usr/lib/systemd/system/.*\.service$' "$WORK/files"); do
  name=$(basename "$unit" .service)
  if command -v systemd-analyze >/dev/null; then
    said=$(systemd-analyze verify "$unit" 2>&1) || bad "systemd-analyze verify $unit failed: $said"
    [ -z "$said" ] || bad "systemd-analyze verify $unit says: $said"
  fi
  ls /etc/systemd/system/*.wants/"$name.service" >/dev/null 2>&1 && bad "installing enabled $name.service"
  if grep -qx "/etc/default/$name" "$WORK/files"; then
    grep -qx "/etc/default/$name" "$WORK/control/conffiles" || bad "/etc/default/$name is no conffile"
  fi
done
grep -qx /usr/lib/systemd/system/stormstat-watch.service "$WORK/files" || bad "no stormstat-watch.service"

if ! dpkg_waiting -r lpt-tools; then
  cat "$WORK/dpkg.log"
  stop "dpkg -r failed"
fi
# Removed, the administrator's settings stay (conffiles); purged, they go.
conffiles=$(cat "$WORK/control/conffiles" 2>/dev/null)
while read -r file; do
  if echo "$conffiles" | grep -qx "$file"; then
    [ -e "$file" ] || bad "the conffile $file went with dpkg -r"
  else
    [ -e "$file" ] && bad "$file left behind by dpkg -r"
  fi
done <"$WORK/files"
if [ "$LEAVE_AS" = -r ]; then
  INSTALLED=0
  e2e_end "package: built, lintian-clean, installed, porttest run on the bench, removed (not purged: it was not before)"
  exit 0
fi
if ! dpkg_waiting -P lpt-tools; then
  cat "$WORK/dpkg.log"
  stop "dpkg -P failed"
fi
INSTALLED=0
while read -r file; do
  [ -e "$file" ] && bad "$file left behind by dpkg -P"
done <"$WORK/files"
for dir in /usr/share/doc/lpt-tools /usr/share/lpt-tools; do
  [ -e "$dir" ] && bad "$dir left behind by dpkg -r"
done
state=$(dpkg-query -W -f '${db:Status-Status}' lpt-tools 2>/dev/null)
[ -z "$state" ] || [ "$state" = not-installed ] || bad "after dpkg -P lpt-tools is $state"

e2e_end "package: built, lintian-clean, installed, porttest run on the bench, removed and purged"
