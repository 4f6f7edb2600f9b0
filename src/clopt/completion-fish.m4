m4_divert(-1)
# Expands the macro stream that clopt makes of a usage text into a fish
# completion script for the program (see completion-common.m4); called like
# completion-bash.m4. fish escapes what it inserts, so zone and map names
# are printed as they are, one a line.
m4_include(completion-common.m4)

# compl_fq(text): TEXT as one fish single-quoted word.
m4_define(<@compl_fq@>, <@'m4_patsubst(<@<@$1@>@>, <@['\\]@>, <@\\\&@>)'@>)
m4_define(<@compl_fcond@>, <@m4_ifelse(<@$1@>, 0, <@m4_ifelse(compl_nu, 1, <@@>, <@ -n __fish_use_subcommand@>)@>,
<@ -n compl_fq(<@__fish_seen_subcommand_from @>m4_defn(<@compl_name_$1@>))@>)@>)
m4_define(<@compl_fopt@>, <@compl_fopt_of(<@$2@>, compl_optpfx(<@$2@>, <@$1@>))@>)
m4_define(<@compl_fopt_of@>, <@complete -c CLOPT_PROG<@@>compl_fcond(<@$1@>)<@@>m4_dnl
m4_ifelse(compl_empty(<@$2short@>), 1, <@@>, <@ -s compl_fq(m4_defn(<@$2short@>))@>)<@@>m4_dnl
m4_ifelse(compl_empty(<@$2long@>), 1, <@@>, <@ -l compl_fq(m4_defn(<@$2long@>))@>)<@@>m4_dnl
m4_ifelse(compl_empty(<@$2arg@>), 1, <@@>, <@m4_ifelse(compl_argkind(<@$2@>), <@zone@>, <@ -x -a '(__kalvo_zones)'@>,
compl_argkind(<@$2@>), <@file@>, <@ -r -F@>, compl_argkind(<@$2@>), <@enc@>, <@ -x -a '(__kalvo_encodings)'@>, <@ -x@>)@>)<@@>m4_dnl
m4_ifdef(<@$2desc@>, <@ -d compl_fq(compl_desc(<@$2@>))@>)
@>)
m4_define(<@compl_fopts@>, <@compl_each(<@compl_fopt@>, 0, m4_defn(<@compl_nopt_$1@>), <@$1@>)@>)
# Operands: files are fish's default.
m4_define(<@compl_fpos@>, <@m4_ifelse(compl_poskind(<@$1@>), <@file@>, <@complete -c CLOPT_PROG<@@>compl_fcond(<@$1@>) -F
@>, compl_poskind(<@$1@>), <@zone@>, <@complete -c CLOPT_PROG<@@>compl_fcond(<@$1@>) -f -a '(__kalvo_zones)'
@>, <@@>)@>)
m4_define(<@compl_fcmd@>, <@complete -c CLOPT_PROG -f -n __fish_use_subcommand -a compl_fq(m4_defn(<@compl_name_$1@>))<@@>m4_dnl
m4_ifdef(<@compl_desc_$1@>, <@ -d compl_fq(compl_summary(m4_defn(<@compl_desc_$1@>)))@>)
compl_fopts(<@$1@>)<@@>compl_fpos(<@$1@>)@>)
m4_divert(0)m4_dnl
# fish completion for CLOPT_PROG, generated from its usage text: do not edit.

function __kalvo_zones --description 'kalvo zone names and MAP: prefixes'
    set -l dir $TZDIR
    test -n "$dir"; or set dir compl_fq(m4_defn(<@COMPL_ZONEINFO_DIR@>))
    set -l maps $ZONEDEX_DIR
    test -n "$maps"; or set maps compl_fq(m4_defn(<@COMPL_ZONEMAP_DIR@>))
    printf '%s\n' UTC TAI GPS
    for f in $maps/*.zdxcc
        string replace -r '.*/(.*)\.zdxcc$' '$1:' -- $f
    end
    find -L $dir -type f -printf '%P\n' 2>/dev/null | string match -v -r '\.(tab|zi|list)$'
end

function __kalvo_encodings --description 'kalvo encoding names'
    printf '%s\n' COMPL_ENCODINGS
end

# Operands are no files unless the usage says so.
complete -c CLOPT_PROG -f
compl_fopts(0)<@@>compl_fpos(0)<@@>compl_each(<@compl_fcmd@>, 1, compl_nu)m4_dnl
