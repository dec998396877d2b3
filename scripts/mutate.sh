#!/usr/bin/env bash
# The mutation check: plants each fault of tests/mutations/ alone in a scratch clone of HEAD
# (out/mutate/lane-K: two lanes by default, each with build trees, a Wine prefix and a display
# of its own, kept between faults and runs), builds what changed, runs the fast suites and
# writes MUTATION.md. Not part of the test command.
#   scripts/mutate.sh                      every fault (after a run of the unchanged sources)
#   scripts/mutate.sh --lanes N            N faults at a time (1 on a busy machine)
#   scripts/mutate.sh --only ID|ROOM ...   some faults or rooms (the report says it is partial)
#   scripts/mutate.sh --list               the faults, without running anything
# Logs of every build and suite: out/mutate/logs/.
source "$(dirname "$0")/common.sh"
case " $* " in
*" --list "* | *" -h "* | *" --help "*) ;;
*) install_missing ;;
esac
exec python3 "$ROOT/tools/mutate/mutate.py" "$@"
