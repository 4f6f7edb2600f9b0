m4_divert(-1)
# Expands the macro stream that clopt makes of a usage text into a zsh
# completion function for the program (see completion-common.m4); called
# like completion-bash.m4. Options become _arguments entries; zone
# and map names are offered with compadd and _path_files, which quote them.
m4_include(completion-common.m4)

# compl_zq(text): TEXT made safe inside an _arguments description.
m4_define(<@compl_zq@>, <@m4_patsubst(<@<@$1@>@>, <@[]\\[:]@>, <@\\\&@>)@>)
m4_define(<@compl_action@>,
<@m4_ifelse(compl_argkind(<@$1@>), <@zone@>, <@_kalvo_zones@>, compl_argkind(<@$1@>), <@file@>, <@_files@>,
compl_argkind(<@$1@>), <@enc@>, <@_kalvo_encodings@>, <@ @>)@>)
# One option: both forms, excluding each other unless it may be repeated.
m4_define(<@compl_zopt@>, <@compl_zopt_of(compl_optpfx(<@$2@>, <@$1@>))@>)
m4_define(<@compl_zopt_of@>, <@compl_zopt_form(<@$1@>, m4_ifelse(compl_empty(<@$1short@>), 1, <@@>, <@-m4_defn(<@$1short@>)@>))<@@>m4_dnl
compl_zopt_form(<@$1@>, m4_ifelse(compl_empty(<@$1long@>), 1, <@@>, <@--m4_defn(<@$1long@>)@>))@>)
m4_define(<@compl_zopt_form@>, <@m4_ifelse(<@$2@>, <@@>, <@@>, <@ \
		compl_sq(m4_ifelse(compl_empty(<@$1mul@>), 1, <@@>, <@*@>)<@$2@>m4_dnl
m4_ifelse(compl_empty(<@$1arg@>), 1, <@@>, compl_empty(<@$1opt@>), 0, <@m4_ifelse(m4_index(<@$2@>, <@--@>), 0, <@=-@>, <@-@>)@>,
m4_index(<@$2@>, <@--@>), 0, <@=@>, <@+@>)<@[@>compl_zq(compl_desc(<@$1@>))<@]@>m4_dnl
m4_ifelse(compl_empty(<@$1arg@>), 1, <@@>, <@:@>m4_ifelse(compl_empty(<@$1opt@>), 1, <@@>, <@:@>)<@@>m4_dnl
compl_zq(m4_translit(m4_defn(<@$1arg@>), <@A-Z@>, <@a-z@>))<@:@>compl_action(<@$1@>)))@>)@>)
m4_define(<@compl_zopts@>, <@compl_each(<@compl_zopt@>, 0, m4_defn(<@compl_nopt_$1@>), <@$1@>)@>)
m4_define(<@compl_zpos@>, <@ \
		m4_ifelse(compl_poskind(<@$1@>), <@zone@>, <@'*:zone:_kalvo_zones'@>,
compl_poskind(<@$1@>), <@file@>, <@'*:file:_files'@>, <@'*: : '@>)@>)
m4_define(<@compl_zcmd@>, <@
		compl_sq(m4_defn(<@compl_name_$1@>)<@:@>compl_zq(m4_ifdef(<@compl_desc_$1@>, <@compl_summary(m4_defn(<@compl_desc_$1@>))@>)))@>)
m4_define(<@compl_zcase@>, <@
	(compl_sq(m4_defn(<@compl_name_$1@>)))
		_arguments -s -S :<@@>compl_zopts(<@$1@>)<@@>compl_zpos(<@$1@>)
		;;@>)
m4_divert(0)m4_dnl
#compdef CLOPT_PROG
# zsh completion for CLOPT_PROG, generated from its usage text: do not edit.

(( $+functions[_kalvo_zones] )) || _kalvo_zones()
{
	local dir=${TZDIR:-compl_sq(m4_defn(<@COMPL_ZONEINFO_DIR@>))} maps=${ZONEDEX_DIR:-compl_sq(m4_defn(<@COMPL_ZONEMAP_DIR@>))}
	local -a names
	local ret=1
	if [[ $PREFIX == /* ]]; then
		_files && ret=0
		return ret
	fi
	names=(UTC TAI GPS $maps/*.zdxcc(N:t:r:s/%/:/))
	compadd -S '' -- ${names[4,-1]} && ret=0
	compadd -- ${names[1,3]} && ret=0
	_path_files -W $dir && ret=0
	return ret
}

(( $+functions[_kalvo_encodings] )) || _kalvo_encodings()
{
	compadd -- COMPL_ENCODINGS
}

m4_ifelse(compl_nu, 1, <@_arguments -s -S :<@@>compl_zopts(0)<@@>compl_zpos(0)
@>, <@local curcontext=$curcontext state line ret=1
_arguments -C -s -S :<@@>compl_zopts(0) \
	'1:command:->command' \
	'*::argument:->argument' && ret=0
case $state in
command)
	local -a commands=(<@@>compl_each(<@compl_zcmd@>, 1, compl_nu)
	)
	_describe -t commands command commands && ret=0
	;;
argument)
	case $words[1] in<@@>compl_each(<@compl_zcase@>, 1, compl_nu)
	esac
	;;
esac
return ret
@>)m4_dnl
