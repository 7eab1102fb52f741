# Whether a day file's strengths follow the bench storm's list, for the
# stall test: awk -v due=N -f stall_follow.awk LOGGED STORM, where LOGGED
# holds the file's strengths (a line each, in order) and STORM the list
# (time and strength a line). Prints "ok JOINED", or what is wrong.
#
# Each line after the first (which may hold a count begun before the
# logger looked) is a run of consecutive events of the list, summed (127 at
# most), after at most ten events left out. Every way the file can follow
# the list is kept at once, not only the first that fits: a line of 127
# fits many runs, and a wrong early choice must not fail the file. The
# file must reach the `due`th event.
NR == FNR { logged[n++] = $1; next }
{ storm[m++] = $2 }

# The events from `from` on that make up a line of `strength`: their
# number, or 0 when none do.
function take(from, strength,   j, sum) {
  sum = 0
  for (j = from; j < m && sum < strength; j++) sum += storm[j]
  return (sum > 127 ? 127 : sum) == strength ? j - from : 0
}

END {
  # at[j]: after the lines so far the list can stand at event j, with at
  # least at[j] lines that joined or followed left-out events.
  for (j = 0; j < 100 && j < m; j++) at[j] = 0
  count = j
  for (i = 1; i < n && count > 0; i++) {
    count = 0
    for (j in at) {
      for (skip = 0; skip < 11; skip++) {
        k = take(j + skip, logged[i])
        if (!k) continue
        e = j + skip + k
        c = at[j] + (k > 1 || skip > 0)
        if (!(e in next_at)) count++
        if (!(e in next_at) || c < next_at[e]) next_at[e] = c
      }
    }
    split("", at)
    for (e in next_at) at[e] = next_at[e]
    split("", next_at)
  }
  if (count == 0) {
    printf "the day file is no run of the storm's list: line %d holds %s", i + 1, logged[i - 1]
    exit
  }
  end = -1
  for (j in at) if (j + 0 > end || (j + 0 == end && at[j] < joined)) { end = j + 0; joined = at[j] }
  if (end < due) printf "the file ends at event %d, %d events came before the stall ended", end, due
  else print "ok " joined
}
