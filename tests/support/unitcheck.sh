# The checks every shipped systemd unit passes; sourced by the unit tests,
# which set SOURCE and WORK and define fail().
#
# check_unit NAME PROGRAM EXEC THRESHOLD: packaging/NAME.service runs
# /usr/bin/EXEC (a prefix of ExecStart's command), systemd-analyze verify
# has nothing to say about a copy that runs PROGRAM instead, its exposure is
# at most THRESHOLD tenths, and packaging/NAME.default sets exactly the
# variables the unit names. Leaves unit, settings and file_vars set.
check_unit() {
  unit=$SOURCE/packaging/$1.service
  settings=$SOURCE/packaging/$1.default
  _binary=${3%% *}
  grep -q "^ExecStart=/usr/bin/$3 " "$unit" || fail "ExecStart does not run /usr/bin/$3"
  mkdir -p "$WORK/units" "$WORK/man/man1"
  sed "s|/usr/bin/$_binary|$2|" "$unit" >"$WORK/units/$1.service"
  cp "$SOURCE/man/$_binary.1" "$WORK/man/man1/"

  _said=$(MANPATH=$WORK/man systemd-analyze verify "$WORK/units/$1.service" 2>&1)
  _rc=$?
  [ "$_rc" = 0 ] || fail "systemd-analyze verify exit code $_rc"
  [ -z "$_said" ] || fail "systemd-analyze verify says: $_said"
  if ! systemd-analyze security --offline=yes --threshold="$4" "$WORK/units/$1.service" >"$WORK/security" 2>&1; then
    fail "exposure too high: $(tail -1 "$WORK/security")"
  fi

  # The settings file and the unit's defaults name the same variables.
  _unit_vars=$(sed -n 's/^Environment=//p' "$unit" | tr ' ' '\n' | sed 's/=.*//' | sort)
  file_vars=$(sed -n 's/^\([A-Z_]*\)=.*/\1/p' "$settings" | sort)
  [ "$_unit_vars" = "$file_vars" ] || fail "unit sets \"$_unit_vars\", /etc/default/$1 \"$file_vars\""
  for _var in $(sed -n 's/.*\${\([A-Z_]*\)}.*/\1/p' "$unit" | tr -s ' ' '\n'); do
    echo "$file_vars" | grep -qx "$_var" || fail "ExecStart uses $_var, which /etc/default/$1 does not set"
  done
}

# check_logger_folder NAME VARIABLE: the unit reads the logger's private
# state folder the one way, with the least privilege that works: bound in
# read-only below its own runtime folder, where VARIABLE looks by default
# (in the unit and in packaging/NAME.default), and no capability at all.
check_logger_folder() {
  _unit=$SOURCE/packaging/$1.service
  _bound=/run/$1/stormlog
  grep -qx "StateDirectory=stormlog" "$SOURCE/packaging/stormlog.service" ||
    fail "stormlog.service keeps its folder elsewhere than /var/lib/private/stormlog"
  grep -qx "DynamicUser=yes" "$_unit" || fail "$1 has no user of its own"
  grep -qx "RuntimeDirectory=$1" "$_unit" || fail "$1 has no runtime folder $1"
  grep -qx "BindReadOnlyPaths=-/var/lib/private/stormlog:$_bound" "$_unit" ||
    fail "$1 does not bind the logger's folder read-only at $_bound"
  sed -n 's/^Environment=//p' "$_unit" | tr ' ' '\n' | grep -qx "$2=$_bound" ||
    fail "$1's $2 does not default to $_bound"
  grep -qx "$2=$_bound" "$SOURCE/packaging/$1.default" || fail "/etc/default/$1's $2 is not $_bound"
  grep -qx "CapabilityBoundingSet=" "$_unit" || fail "$1 keeps capabilities"
  grep -q "^AmbientCapabilities=" "$_unit" && fail "$1 is given capabilities"
  grep -q "DAC_READ_SEARCH" "$_unit" && fail "$1 names CAP_DAC_READ_SEARCH"
  return 0
}
