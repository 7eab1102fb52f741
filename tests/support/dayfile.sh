# Day-file lines for the shell tests, built as the logger builds them
# (tests/support/dayfile.h and tests/stormstat/daylines.h are the same for
# C++); sourced, so POSIX sh. A sourced script cannot know its own path:
# the folder is found from the calling test's (tests/NAME/), or named in
# LPT_TEST_SUPPORT.

# The header line without its line end, from its one copy.
DAY_HEADER_TEXT=$(cat "${LPT_TEST_SUPPORT:-$(dirname "$0")/../support}/dayfile_header.txt") ||
  { echo "dayfile.sh: the day-file header (tests/support/dayfile_header.txt) cannot be read" >&2; exit 1; }

# day_line DATE(YYYY/MM/DD) HH MM SS MMM STRENGTH: one event line with CR LF.
day_line() {
  awk -v d="$1" -v h="$2" -v m="$3" -v s="$4" -v ms="$5" -v st="$6" 'BEGIN {
    t = ((h * 60 + m) * 60 + s) * 1000 + ms
    micro = int((t * 10 + 18) / 36)
    printf "%s @ %02d:%02d:%02d:%03d  %10s  =  %d\r\n", d, h, m, s, ms,
      sprintf("%d.%06d", int(micro / 1000000), micro % 1000000), st
  }'
}

# day_header: the header line as it stands in the file, CR LF ended.
day_header() { printf '%s\r\n' "$DAY_HEADER_TEXT"; }
