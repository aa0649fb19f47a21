# A stand-in for git that records each call (working folder, arguments and the git
# variables of its environment) in $FAKE_GIT_LOG; "init" makes .git, "clone" makes the
# target folder or fails with $FAKE_GIT_FAIL on standard error.
{
  echo "call"
  echo "cwd=$(pwd)"
  for a in "$@"; do echo "arg=$a"; done
  echo "env.GIT_CONFIG_COUNT=${GIT_CONFIG_COUNT:-}"
  echo "env.GIT_CONFIG_KEY_0=${GIT_CONFIG_KEY_0:-}"
  echo "env.GIT_CONFIG_VALUE_0=${GIT_CONFIG_VALUE_0:-}"
  echo "env.GIT_TERMINAL_PROMPT=${GIT_TERMINAL_PROMPT:-}"
} >> "$FAKE_GIT_LOG"
case "$1" in
  init) mkdir -p .git ;;
  clone)
    if [ -n "$FAKE_GIT_FAIL" ]; then echo "$FAKE_GIT_FAIL" >&2; exit 128; fi
    for last; do :; done
    mkdir -p "$last" ;;
esac
exit 0
