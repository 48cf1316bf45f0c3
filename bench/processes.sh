# Sourced by the benchmarks: waiting for a program, reading what it costs,
# and the median of what they measured.

# Repeats a probe until it holds, for at most LIMIT seconds; a probe that
# answers 2 says it never will.
wait_until() {
  local end=$((SECONDS + $1)) answer
  shift
  while true; do
    answer=0
    "$@" || answer=$?
    [ "$answer" -eq 0 ] && return 0
    [ "$answer" -ne 2 ] && [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.1
  done
}

# The process runs (a child that ended stays, a zombie, until waited for).
alive() {
  local state
  state=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -c1) || return 1
  [ -n "$state" ] && [ "$state" != Z ]
}

# A window of the process is shown (SDL and Wine both name the process on
# their windows); 2 if it has ended.
shown() {
  alive "$1" || return 2
  xdotool search --onlyvisible --pid "$1" >/dev/null 2>&1
}

# Nanoseconds on a CPU, all threads.
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{ t += $1 } END { printf "%.0f\n", t }'; }

# The median of numbers, one a line (the upper one of an even count).
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
