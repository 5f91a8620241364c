# Stage lines for the scripts, sourced by scripts/build, scripts/play and scripts/test
# (and any script that wants to say what it is doing the same way):
#
#   stage TEXT...             "play: TEXT  [12 s]": what starts now, and the seconds so far
#   rw_packages [SET]         installs what is missing (scripts/install-deps SET)
#   rw_configure PRESET       configures a preset that has never been configured
#   rw_build PRESET [TARGET...]  builds, with a progress count; everything without targets
#
# Everything goes to stderr, so that a game's or a tool's own output stays clean for
# a pipe. Set RAINWAND_JOBS to build with fewer jobs than there are cores.

# A script started by another (scripts/play runs scripts/build) speaks in the first
# one's name and counts from its start.
export rw_script_name=${rw_script_name:-$(basename "$0")}
export rw_started=${rw_started:-${EPOCHREALTIME/./}}

stage() {
  local tenths=$(((${EPOCHREALTIME/./} - rw_started) / 100000))
  printf '%s: %s  [%d.%d s]\n' "$rw_script_name" "$*" $((tenths / 10)) $((tenths % 10)) >&2
}

rw_packages() {
  stage "checking the packages"
  scripts/install-deps "$@" >&2
}

# Later builds configure again by themselves when a CMake file changes.
rw_configure() {
  local preset=$1 out
  [ -f "build/$preset/CMakeCache.txt" ] && return 0
  stage "configuring ($preset)"
  if ! out=$(cmake --preset "$preset" 2>&1); then
    printf '%s\n' "$out" >&2
    return 1
  fi
}

rw_build() {
  local preset=$1
  shift
  local args=() what="everything"
  for t in "$@"; do args+=(--target "$t"); done
  [ $# -gt 0 ] && what="$*"
  stage "building $what ($preset)"
  mkdir -p "build/$preset"
  # The whole output is kept; compiler messages also show as they come.
  if ! cmake --build --preset "$preset" -j "${RAINWAND_JOBS:-$(nproc)}" "${args[@]}" 2>&1 |
    tee "build/$preset/build.log" | rw_progress; then
    stage "the build failed; build/$preset/build.log has the whole output"
    return 1
  fi
}

# Turns the build's "[ 45%] Building ..." lines into one progress line: rewritten in
# place on a terminal, a line every tenth otherwise. Other lines pass through.
rw_progress() {
  local line percent=-1 shown=-1 files=0 tty=0 open=0
  [ -t 2 ] && tty=1
  while IFS= read -r line; do
    case $line in
      *"Built target "* | *"Scanning dependencies"* | *"Consolidate compiler"* | "") continue ;;
    esac
    if [[ $line =~ ^\[\ *([0-9]+)%\]\ (Building|Linking)\ (.*) ]]; then
      percent=${BASH_REMATCH[1]}
      [ "${BASH_REMATCH[2]}" = Building ] && files=$((files + 1))
      if [ $tty = 1 ]; then
        printf '\r  %3d%%  %d compiled\033[K' "$percent" "$files" >&2
        open=1
      elif [ $((percent / 10)) -gt $((shown / 10)) ] || [ "$shown" -lt 0 ]; then
        printf '  %3d%%  %d compiled\n' "$percent" "$files" >&2
        shown=$percent
      fi
      continue
    fi
    [ $open = 1 ] && printf '\n' >&2 && open=0
    printf '%s\n' "$line" >&2
  done
  [ $open = 1 ] && printf '\n' >&2
  if [ "$percent" -lt 0 ]; then
    printf '  up to date\n' >&2
  elif [ $tty = 0 ] && [ "$shown" != "$percent" ]; then
    printf '  %3d%%  %d compiled\n' "$percent" "$files" >&2
  fi
  return 0
}
