#!/bin/sh
# The port module's start-up on the bench, driven in tmux as a user would:
# keys through send-keys, the screen through capture-pane. Each run happens
# in a shell inside the pane, which records the exit code and `stty -a`
# before and after, so a terminal left in a raw mode shows up.
#
# usage: startup_e2e.sh PATH_TO_startup_driver
set -u
# Columns are counted in characters, not bytes.
export LC_ALL=C.UTF-8

DRIVER=$1
# shellcheck source=../e2e/tmux_lib.sh
. "$(dirname "$0")/../e2e/tmux_lib.sh"
E2E_STTY=1
E2E_WHAT=driver
e2e_begin startup

# The pane runs this for every scenario: settings, then the driver.
write_runner <<RUN
export LPT_BENCH=\$2
"$DRIVER"
RUN

start() {  # scenario bench-settings
  SCENARIO=$1
  run_in_pane "$SCENARIO '$2'"
}

# One port: the printer warning, confirmed with J, then the offered port.
if start one "ports=378"; then
  if wait_for_text "Nur 1 parallele Schnittstelle vorhanden !"; then
    tm send-keys -t one J Enter
    if wait_for_text "Adresse von LPT1 : "; then
      expect_cells 3 2 "Anzahl der parallelen Schnittstellen : 1"
      expect_cells 52 4 "0378H"
      expect_cells 32 6 " 1"
      expect_cells 5 7 "Bitte einen an LPT1 angeschlossenen Drucker abstecken,"
      tm send-keys -t one Enter
      if wait_for_text "Basisadresse   : 0378H"; then
        expect_cells 3 2 "Gewählte Schnittstelle : LPT1"
        expect_cells 3 7 "Steuerregister : 037AH"
        tm send-keys -t one F10
        wait_for_exit 0
        screen | grep -qF "Basisadresse" && fail "the screen was not cleared at the end"
      fi
    fi
  fi
  finish
fi

# Three ports: no warning, rows 4..6, the prompt on row 8 offering 3.
if start three "ports=378,278,3BC"; then
  if wait_for_text "Adresse von LPT3 : "; then
    screen | grep -qF "Nur 1 parallele" && fail "warning shown for three ports"
    expect_cells 10 4 "Adresse von LPT1 : "
    expect_cells 52 4 "0378H"
    expect_cells 52 5 "0278H"
    expect_cells 52 6 "03BCH"
    expect_cells 10 8 "Bitte wählen Sie : "
    expect_cells 32 8 " 3"
    tm send-keys -t three 2 Enter
    if wait_for_text "Basisadresse   : 0278H"; then
      expect_cells 3 2 "Gewählte Schnittstelle : LPT2"
      tm send-keys -t three F10
      wait_for_exit 0
    fi
  fi
  finish
fi

# An empty first entry: listed as it stands and never taken. Numbers
# without an address, and keys that are no number, leave the offer of 2;
# Esc keeps it.
if start emptyfirst "ports=0,3BC"; then
  if wait_for_text "Adresse von LPT2 : "; then
    expect_cells 42 2 "2"
    expect_cells 52 4 "0000H"
    expect_cells 52 5 "03BCH"
    expect_cells 32 7 " 2"
    for typed in 1 0 3 -1; do
      tm send-keys -t emptyfirst -- "$typed"
      wait_for_cells 32 7 "$(printf '%-2s' "$typed")"
      tm send-keys -t emptyfirst Enter
      wait_for_cells 32 7 " 2"
    done
    # Refused keys change nothing; the 1 then shows that they were read.
    tm send-keys -t emptyfirst a b c 1
    wait_for_cells 32 7 "1 "
    tm send-keys -t emptyfirst BSpace
    wait_for_cells 32 7 "  "
    tm send-keys -t emptyfirst Escape
    if wait_for_text "Basisadresse   : 03BCH"; then
      expect_cells 3 2 "Gewählte Schnittstelle : LPT2"
      tm send-keys -t emptyfirst F10
      wait_for_exit 0
    fi
  fi
  finish
fi

# The other plugs: the driver reaches its screen on each.
for plug in loopback none; do
  if start "plug$plug" "ports=378,plug=$plug"; then
    if wait_for_text "Nur 1 parallele Schnittstelle vorhanden !"; then
      tm send-keys -t "plug$plug" J Enter
      if wait_for_text "Bitte wählen Sie : "; then
        tm send-keys -t "plug$plug" Enter
        if wait_for_text "Basisadresse   : 0378H"; then
          tm send-keys -t "plug$plug" F10
          wait_for_exit 0
        fi
      fi
    fi
    finish
  fi
done

# No port: the message stays on the terminal after the end.
if start none "ports=none"; then
  if wait_for_exit 0; then
    wait_for_text "Keine parallele Schnittstelle vorhanden"
  fi
  finish
fi

# One port, the warning not confirmed: it stays on the terminal.
if start refused "ports=378"; then
  if wait_for_text "Zum Programmabbruch bitte <RETURN> eingeben"; then
    tm send-keys -t refused Enter
    if wait_for_exit 0; then
      wait_for_text "Nur 1 parallele Schnittstelle vorhanden !"
      screen | grep -qF "Adresse von LPT" && fail "the list was shown after a refusal"
    fi
  fi
  finish
fi

e2e_end "start-up end to end: all scenarios passed"
