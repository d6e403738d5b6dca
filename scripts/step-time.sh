# Sourced by the build and CI scripts: `timed <label> <command...>` runs the command
# and then prints one line with the time it took, "== time: <label> <s> s (<m>m<s>s)",
# also when it fails; its exit code is the command's.
timed() {
  local label=$1
  shift
  local t0=$SECONDS rc=0
  "$@" || rc=$?
  local s=$((SECONDS - t0))
  printf '== time: %s %d s (%dm%02ds)%s\n' "$label" "$s" $((s / 60)) $((s % 60)) \
    "$([ $rc -eq 0 ] || echo ", failed with $rc")"
  return $rc
}
