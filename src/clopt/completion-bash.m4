m4_divert(-1)
# Expands the macro stream that clopt makes of a usage text into a bash
# completion script for the program (see completion-common.m4):
#
#   m4 --prefix-builtins -I src/clopt --define=CLOPT_PROG=name \
#      --define=CLOPT_STREAM=stream.m4 --define=COMPL_ZONEINFO_DIR=dir \
#      --define=COMPL_ZONEMAP_DIR=dir --define=COMPL_ENCODINGS="ymd ..." \
#      completion-bash.m4 > name
#
# The program's options, commands and operand kinds become tables; one
# function that is the same in every script walks the words with them.
# Names found in the zone and map directories are only ever compared and
# quoted, never evaluated.
m4_include(completion-common.m4)

# An option as a table entry: usage|short|long|kind, kind being "-" for a
# flag, a:WHAT for a required argument and o:WHAT for an optional one.
m4_define(<@compl_entry@>, <@compl_entry_of(<@$2@>, compl_optpfx(<@$2@>, <@$1@>))@>)
m4_define(<@compl_entry_of@>,
<@	compl_sq(<@$1|@>m4_defn(<@$2short@>)<@|@>m4_defn(<@$2long@>)<@|@>m4_dnl
m4_ifelse(compl_empty(<@$2arg@>), 1, <@-@>, <@m4_ifelse(compl_empty(<@$2opt@>), 1, <@a@>, <@o@>):compl_argkind(<@$2@>)@>))
@>)
m4_define(<@compl_options@>, <@compl_each(<@compl_entry@>, 0, m4_defn(<@compl_nopt_$1@>), <@$1@>)@>)
m4_define(<@compl_cmd@>, <@ compl_sq(m4_defn(<@compl_name_$1@>))@>)
m4_define(<@compl_pos@>, <@ compl_poskind(<@$1@>)@>)
m4_divert(0)m4_dnl
# bash completion for CLOPT_PROG, generated from its usage text: do not edit.

# The same in the completion of every kalvo program.
_kalvo_zonedir=compl_sq(m4_defn(<@COMPL_ZONEINFO_DIR@>))
_kalvo_mapdir=compl_sq(m4_defn(<@COMPL_ZONEMAP_DIR@>))
_kalvo_encodings=(COMPL_ENCODINGS)

# _kalvo_option USAGE SHORT LONG: REPLY is the kind of that option of the
# usage (or of the umbrella), empty when there is none.
_kalvo_option()
{
	local e s l
	REPLY=
	for e in "${kalvo_opts[@]}"; do
		[[ ${e%%|*} == 0 || ${e%%|*} == "$1" ]] || continue
		e=${e#*|} s=${e%%|*}
		e=${e#*|} l=${e%%|*}
		if [[ -n $2 && $s == "$2" ]] || [[ -n $3 && $l == "$3" ]]; then
			REPLY=${e#*|}
			return
		fi
	done
}

# _kalvo_dequote WORD: REPLY is WORD with its shell quoting taken off,
# without expanding anything in it.
_kalvo_dequote()
{
	local s=$1 c q=
	REPLY=
	while [[ -n $s ]]; do
		c=${s:0:1} s=${s:1}
		if [[ $q == "'" ]]; then
			if [[ $c == "'" ]]; then q=; else REPLY+=$c; fi
		elif [[ $c == '\' ]]; then
			REPLY+=${s:0:1} s=${s:1}
		elif [[ $c == '"' ]]; then
			if [[ -n $q ]]; then q=; else q='"'; fi
		elif [[ $c == "'" && -z $q ]]; then
			q="'"
		else
			REPLY+=$c
		fi
	done
}

# _kalvo_zones PREFIX: adds to cands the zones, zone directories and MAP:
# prefixes of the compiled maps that begin with PREFIX.
_kalvo_zones()
{
	local dir=${TZDIR:-$_kalvo_zonedir} maps=${ZONEDEX_DIR:-$_kalvo_mapdir} f b magic
	if [[ $1 != */* ]]; then
		for b in UTC TAI GPS; do
			[[ $b == "$1"* && ! -e $dir/$b ]] && cands+=("$b")
		done
		for f in "$maps/$1"*.zdxcc; do
			[[ -f $f ]] || continue
			b=${f##*/}
			cands+=("${b%.zdxcc}:")
		done
	fi
	for f in "$dir/$1"*; do
		b=${f#"$dir/"}
		if [[ -d $f ]]; then
			cands+=("$b/")
		elif [[ -f $f && -r $f ]] && IFS= read -r -n 4 magic <"$f" 2>/dev/null && [[ $magic == TZif ]]; then
			cands+=("$b")
		fi
	done
}

# Completes the current word of COMP_WORDS from the tables kalvo_cmds
# (commands, from index 1), kalvo_pos (what the operands of each usage are)
# and kalvo_opts (the options, see _kalvo_option).
_kalvo_complete()
{
	local IFS=$' \t\n' i k n x u=0 npos=0 dd=0 glue=0 want= op= restore=
	local -a w=() cands=()
	COMPREPLY=()
	# Bash splits words at "=" and ":"; join them again.
	for ((i = 0; i <= COMP_CWORD; i++)); do
		x=${COMP_WORDS[i]}
		if ((i > 0)) && [[ $x =~ ^[=:]+$ ]]; then
			w[${#w[@]}-1]+=$x glue=1
		elif ((glue)); then
			w[${#w[@]}-1]+=$x glue=0
		else
			w+=("$x")
		fi
	done
	n=${#w[@]}
	local cur=${w[n-1]}
	# The words before: the command, option arguments, operands.
	for ((i = 1; i < n - 1; i++)); do
		x=${w[i]}
		if ((dd)) || [[ $x != -?* ]]; then
			if ((u == 0 && npos == 0 && ${#kalvo_cmds[@]} > 1)); then
				for ((k = 1; k < ${#kalvo_cmds[@]}; k++)); do
					[[ $x == "${kalvo_cmds[k]}" ]] && u=$k
				done
				((u)) && continue
			fi
			((npos++))
		elif [[ $x == -- ]]; then
			dd=1
		elif [[ $x == --* ]]; then
			[[ $x == *=* ]] && continue
			_kalvo_option "$u" '' "${x#--}"
			if [[ $REPLY == a:* ]]; then
				((i + 1 == n - 1)) && { want=${REPLY#a:}; break; }
				((i++))
			fi
		elif [[ $x == -[0-9]* ]]; then
			((npos++))
		else
			for ((k = 1; k < ${#x}; k++)); do
				_kalvo_option "$u" "${x:k:1}" ''
				[[ $REPLY == a:* ]] || continue
				if ((k + 1 == ${#x})); then
					((i + 1 == n - 1)) && { want=${REPLY#a:}; break 2; }
					((i++))
				fi
				break
			done
		fi
	done

	# The word itself.
	if [[ -z $want ]] && ((!dd)) && [[ $cur == -* ]]; then
		if [[ $cur == --?*=* ]]; then
			x=${cur%%=*}
			_kalvo_option "$u" '' "${x#--}"
			[[ $REPLY == [ao]:* ]] && want=${REPLY#?:} op=$x=
		elif [[ $cur == -[!-0-9]?* ]]; then
			_kalvo_option "$u" "${cur:1:1}" ''
			[[ $REPLY == [ao]:* ]] && want=${REPLY#?:} op=${cur:0:2}
		fi
		[[ -z $want ]] && want=options
	elif [[ -z $want ]]; then
		if ((u == 0 && npos == 0 && ${#kalvo_cmds[@]} > 1)); then
			want=commands
		else
			want=${kalvo_pos[u]}
		fi
	fi
	_kalvo_dequote "${cur:${#op}}"
	local v=$REPLY
	[[ $want == zone && $v == /* ]] && want=file
	case $want in
	options)
		for x in "${kalvo_opts[@]}"; do
			[[ ${x%%|*} == 0 || ${x%%|*} == "$u" ]] || continue
			x=${x#*|}
			[[ -n ${x%%|*} ]] && cands+=("-${x%%|*}")
			x=${x#*|}
			k=${x#*|} x=${x%%|*}
			[[ -n $x ]] || continue
			case $k in
			a:*) cands+=("--$x=") ;;
			o:*) cands+=("--$x" "--$x=") ;;
			*) cands+=("--$x") ;;
			esac
		done
		;;
	commands) cands=("${kalvo_cmds[@]:1}") ;;
	enc) cands=("${_kalvo_encodings[@]}") ;;
	zone) _kalvo_zones "$v" ;;
	file)
		# Readline quotes file names itself.
		compopt -o filenames 2>/dev/null
		while IFS= read -r x; do cands+=("$x"); done < <(compgen -f -- "$v")
		restore=file
		;;
	esac

	# Only the text after the last "=" or ":" that bash split at is replaced.
	local text=${COMP_WORDS[COMP_CWORD]}
	[[ $COMP_WORDBREAKS == *:* ]] && text=${text##*:}
	[[ $COMP_WORDBREAKS == *=* ]] && text=${text##*=}
	local nout=$((${#cur} - ${#text})) nospace=0
	for x in "${cands[@]}"; do
		[[ $x == "$v"* ]] || continue
		[[ $x == *[/:=] ]] && nospace=1
		[[ $restore == file ]] || printf -v x %q "$x"
		x=$op$x
		COMPREPLY+=("${x:nout}")
	done
	((nospace)) && compopt -o nospace 2>/dev/null
	return 0
}

_kalvo_<@@>compl_ident<@@>()
{
	local -a kalvo_cmds=(''compl_each(<@compl_cmd@>, 1, compl_nu))
	local -a kalvo_pos=(compl_each(<@compl_pos@>, 0, compl_nu))
	local -a kalvo_opts=(
compl_each(<@compl_options@>, 0, compl_nu)m4_dnl
	)
	_kalvo_complete
}
complete -F _kalvo_<@@>compl_ident CLOPT_PROG
