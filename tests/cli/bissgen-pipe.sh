#!/bin/sh
# bissgen reading its list from a pipe writes the same tables as from the
# file: every table walks the list again, and a pipe cannot be read twice.
#   bissgen-pipe.sh BISSGEN LIST
set -eu
bissgen=$1 list=$2
from_file=$("$bissgen" "$list")
from_pipe=$(cat "$list" | "$bissgen" /dev/stdin | sed "s|/dev/stdin|$list|")
if [ "$from_file" != "$from_pipe" ]; then
	echo "bissgen /dev/stdin from a pipe differs from bissgen $list" >&2
	exit 1
fi
