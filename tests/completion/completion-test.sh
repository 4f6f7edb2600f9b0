#!/usr/bin/env bash
# completion-test.sh DIR: drives the generated completion scripts in
# DIR (bash/, zsh/, fish/) against a zone directory and a map directory full
# of hostile names, and checks that zsh and fish load theirs.
# Each bash case: the words of a command line, the last one being completed
# (bash's own split at "=" and ":" included), and the expected candidates.
set -u
dir=$(cd "$1" && pwd)
fail=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A zone directory: files that start like zone files (completion looks no
# further), under ordinary names and under names that must stay text.
zones=$work/zones maps=$work/maps
mkdir -p "$zones/Europe" "$zones/Odd Dir" "$maps"
for name in Europe/Berlin Europe/Paris 'Odd Name' "Odd'Quote" 'Odd$HOME' 'Odd$(touch PWNED)' \
	'Odd`touch PWNED`' 'Odd Dir/Inner'; do
	printf 'TZif2%039d' 0 >"$zones/$name"
done
printf 'not a zone\n' >"$zones/zone.tab"
: >"$maps/iata.zdxcc" && : >"$maps/Odd \$(touch PWNED).zdxcc"
mkdir -p "$work/files/sub" && : >"$work/files/leaps.list" && : >"$work/files/other"
export TZDIR=$zones ZONEDEX_DIR=$maps

check() {
	local prog=$1 want=$2
	shift 2
	local got
	got=$(cd "$work/files" && bash --norc -c '
		source "$1"; shift
		COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
		complete -p "$1" >/dev/null || { echo "no completion registered"; exit 1; }
		fn=$(complete -p "$1"); fn=${fn#*-F }; fn=${fn%% *}
		"$fn"; printf "%s\n" "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd"|"' _ "$dir/bash/$prog" "$@")
	if [[ $got != "$want" ]]; then
		printf 'FAIL bash %s' "$prog"; printf ' [%s]' "$@"
		printf '\n  want: %s\n  got:  %s\n' "$want" "$got"
		fail=1
	fi
}

# Options and their short forms.
check snapto '--zone=' snapto --zo
check snapto '--sed-mode' snapto --s
check stepgen '--skip=' stepgen --sk
check bissgen '--column-oriented|--help|--version|-C|-V|-h' bissgen -
check clopt '' clopt -
# Encoding names for the format options, in every spelling of the option.
check snapto 'ymcw|ymd' snapto -f ym
check snapto 'ymcw|ymd' snapto --format = ym
check snapto 'ymcw|ymd' snapto -i ym
check stepgen 'jdn|julian' stepgen --input-format=j
check snapto '-fymcw|-fymd' snapto -fym
check snapto 'daisy' snapto -q -f da
# Zone names from TZDIR, MAP: prefixes from ZONEDEX_DIR, the built-in zones.
check snapto 'Europe/' snapto --zone Eu
check snapto 'Europe/Berlin' snapto --zone = Europe/B
check snapto 'Europe/Berlin' snapto -z Europe/B
check snapto 'Europe/Berlin|Europe/Paris' snapto --from-zone Europe/
check snapto 'Europe/Berlin' snapto --zone=Europe/B
check snapto 'iata:' snapto -z ia
check snapto 'GPS' snapto -z G
check tzdump 'Europe/' tzdump Eu
check tzdump 'Europe/Paris' tzdump -- Europe/P
check snapto '' snapto -z zone.t
# Hostile names come quoted, whatever they contain.
check snapto 'Odd\ Dir/|Odd\ Name|Odd\ \$\(touch\ PWNED\):|Odd\$HOME|Odd\$\(touch\ PWNED\)|Odd\'"'"'Quote|Odd\`touch\ PWNED\`' snapto -z Odd
check snapto 'Odd\ Name' snapto -z 'Odd\ N'
check snapto 'Odd\ Dir/Inner' snapto -z 'Odd\ Dir/'
check snapto 'Odd\ \$\(touch\ PWNED\):' snapto -z 'Odd\ \$'
# Commands of zonedex and their options; files where a program takes files.
check zonedex 'cc|check|show' zonedex ''
check zonedex 'show' zonedex -h s
check zonedex '--output=' zonedex cc --o
check zonedex '-f' zonedex show -f
check zonedex '--zonedex=' zonedex show --z
check zonedex 'leaps.list' zonedex cc -o l
check zonedex 'leaps.list|other|sub' zonedex check ''
check zonedex '' zonedex show ''
check bissgen 'leaps.list' bissgen l
check clopt 'other' clopt o
# Operands that are no files get nothing.
check stepgen '' stepgen 2012-01-01 ''
check snapto '' snapto -z Europe/Berlin 2012-01-01 ''

# Every candidate read back by the shell is the name itself, and nothing ran.
names=$(cd "$work/files" && bash --norc -c '
	source "$1"; COMP_WORDS=(snapto -z Odd); COMP_CWORD=2; _kalvo_snapto
	for c in "${COMPREPLY[@]}"; do eval "set -- $c"; printf "%s\n" "$1"; done | LC_ALL=C sort | paste -sd"|"' _ "$dir/bash/snapto")
want='Odd $(touch PWNED):|Odd Dir/|Odd Name|Odd$(touch PWNED)|Odd$HOME|Odd'"'"'Quote|Odd`touch PWNED`'
if [[ $names != "$want" ]]; then
	printf 'FAIL hostile names read back\n  want: %s\n  got:  %s\n' "$want" "$names"
	fail=1
fi

# zsh: every function parses and registers with compinit.
if ! command -v zsh >/dev/null; then
	echo "FAIL zsh is not installed (scripts/setup installs it)"
	fail=1
else
	for f in "$dir"/zsh/_*; do
		prog=${f##*/_}
		out=$(zsh -f -c 'fpath=("$1" $fpath); autoload -U compinit; compinit -u -D
			autoload +X "_$2" && print -r -- "$_comps[$2]"' _ "$dir/zsh" "$prog" 2>&1)
		if [[ $out != "_$prog" ]]; then
			printf 'FAIL zsh %s: %s\n' "$prog" "$out"
			fail=1
		fi
	done
fi

# fish: every script loads without a word on stderr and completes.
if ! command -v fish >/dev/null; then
	echo "FAIL fish is not installed (scripts/setup installs it)"
	fail=1
else
	for f in "$dir"/fish/*.fish; do
		err=$(fish --no-config -c 'source $argv[1]' "$f" 2>&1 >/dev/null)
		if [[ -n $err ]]; then
			printf 'FAIL fish %s: %s\n' "${f##*/}" "$err"
			fail=1
		fi
	done
	got=$(fish --no-config -c 'source $argv[1]; complete -C "snapto --zone Europe/B"; complete -C "snapto -z Odd"' \
		"$dir/fish/snapto.fish" 2>&1 | cut -f1 | LC_ALL=C sort | paste -sd'|')
	if [[ $got != 'Europe/Berlin|Odd $(touch PWNED):|Odd Dir/Inner|Odd Name|Odd$(touch PWNED)|Odd$HOME|Odd'"'"'Quote|Odd`touch PWNED`' ]]; then
		printf 'FAIL fish zone names: %s\n' "$got"
		fail=1
	fi
fi

if [[ -e $work/files/PWNED || -e PWNED ]]; then
	echo "FAIL a name from the zone directory was run"
	fail=1
fi
exit $fail
