# ifctest and stormlog under both access paths. Their start-up writes
# control FFh (bit 5 among them) and then the program's own control 00h:
# afterwards the data lines must drive, so a data byte typed in ifctest is
# on the port.
use_modules parport parport_pc ppdev

for access in ppdev direct; do
  check "ifctest-$access-data-lines-drive"
  start "$SCENARIO" root "LPT_ACCESS=$access ifctest"
  if choose_port 378 && wait_for_text "Testprogramm für LPT-Interface"; then
    expect_data_lines_drive 378 "after the start"
    keys d b
    keys -l 192
    keys Enter
    wait_for_text '$C0 11000000' && expect_register 378 data C0 "d b 192"
    [ "$access" = ppdev ] || expect_uids ifctest 65534 "no sudo user, and root owns its C: folder"
  fi
  keys F10
  wait_for_exit 0
  passed

  check "stormlog-$access-data-lines-drive"
  start "$SCENARIO" root "LPT_ACCESS=$access LPT_DRIVE_C=/home/lpuser stormlog"
  if choose_port 378 && wait_for_text "Blitzereignisse"; then
    expect_data_lines_drive 378 "after the start"
    expect_register 378 data 70 "select line 14 latched"  # bit-reversed 14
    [ "$access" = ppdev ] || expect_uids stormlog 1001 "the owner of its C: folder"
  fi
  keys F10
  wait_for_exit 0
  passed
done

check kernel-never-asked-to-reverse-through-control
dmesg | grep -F "use data_reverse for this" && fail "a control write carried bit 5 to the driver"
passed
