# A bounded wait for the scripts that drive windows and installed programs;
# source this file, do not run it.

# Waits up to $1 seconds for the command after it to succeed, trying every
# tenth of a second; fails when it never did.
#   wait_for SECONDS COMMAND [ARG...]
wait_for() {
  local tries=$(($1 * 10))
  shift
  while [ "$tries" -gt 0 ]; do
    if "$@" >/dev/null 2>&1; then
      return 0
    fi
    sleep 0.1
    tries=$((tries - 1))
  done
  return 1
}
