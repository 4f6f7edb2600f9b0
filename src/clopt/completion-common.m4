m4_divert(-1)
# Shared by the completion templates (completion-bash.m4, completion-zsh.m4,
# completion-fish.m4): records the macro stream that clopt makes of a usage
# text, like manpage.m4 does, and tells what each option argument and each
# usage's operands are, so that every shell completes the same things.
#
# Defines used: CLOPT_PROG, CLOPT_STREAM, COMPL_ZONEINFO_DIR,
# COMPL_ZONEMAP_DIR, COMPL_ENCODINGS (the encoding names, blank-separated)
# and, for a usage text that only documents a program, COMPL_NO_AUTO_OPTIONS.
#
# What an argument is follows from the usage text alone:
#   zone   an option argument or operand named ZONE;
#   file   one named FILE, or with a dot inside (LEAP-SECONDS.LIST);
#   enc    the argument of an option whose long name ends in "format";
#   none   anything else.
m4_changequote([,])
m4_define([changequote], m4_defn([m4_changequote]))
m4_define([divert], m4_defn([m4_divert]))
m4_define([changecom], m4_defn([m4_changecom]))
m4_define([dnl], m4_defn([m4_dnl]))

m4_define([compl_incr], [m4_define([$1], m4_incr(m4_defn([$1])))])
m4_define([compl_put], [m4_define([$1], [$2])])

# Usages are numbered from 0, the umbrella; compl_u is the current one.
m4_define([compl_nu], [0])
m4_define([compl_u], [-1])
m4_define([compl_usage],
[m4_define([compl_u], m4_defn([compl_nu]))compl_incr([compl_nu])m4_dnl
compl_put([compl_name_]compl_u, [$1])compl_put([compl_pos_]compl_u, [$2])m4_dnl
m4_define([compl_nopt_]compl_u, [0])])
m4_define([clopt_set_umbrella], [compl_usage([$2], [$3])])
m4_define([clopt_add_command], [compl_usage([$2], [$3])])
m4_define([clopt_set_umbrella_desc], [compl_put([compl_desc_]compl_u, [$2])])
m4_define([clopt_set_command_desc], [compl_put([compl_desc_]compl_u, [$2])])
m4_define([clopt_set_umbrella_max_posargs], [])
m4_define([clopt_set_command_max_posargs], [])
m4_define([clopt_setopt_allow_unknown_dash], [])
m4_define([clopt_setopt_allow_unknown_dashdash], [])
m4_define([clopt_add_inter], [])

# clopt_add_option(id, short, long, kind): an option seen again keeps its
# place and takes the new names, as in the parser.
m4_define([clopt_add_option],
[m4_ifelse([$4], [auto], [m4_ifdef([COMPL_NO_AUTO_OPTIONS], [], [compl_option($@)])], [compl_option($@)])])
m4_define([compl_option],
[m4_ifdef([compl_o_]compl_u[_$1_long], [],
[compl_put([compl_opt_]compl_u[_]m4_defn([compl_nopt_]compl_u), [$1])compl_incr([compl_nopt_]compl_u)])m4_dnl
compl_put([compl_o_]compl_u[_$1_short], [$2])compl_put([compl_o_]compl_u[_$1_long], [$3])m4_dnl
compl_kind([compl_o_]compl_u[_$1], $4)])
# compl_kind(prefix, flag|auto|arg, NAME, [mul], [opt])
m4_define([compl_kind],
[compl_put([$1_arg], m4_ifelse([$2], [arg], [[$3]]))m4_dnl
compl_put([$1_opt], m4_ifelse(m4_index([$4 $5], [opt]), [-1], [], [1]))m4_dnl
compl_put([$1_mul], m4_ifelse(m4_index([$4 $5], [mul]), [-1], [], [1]))])
m4_define([clopt_set_option_desc],
[m4_ifdef([compl_o_]compl_u[_$1_long], [compl_put([compl_o_]compl_u[_$1_desc], [$2])])])

m4_changequote()m4_include(CLOPT_STREAM)m4_dnl
m4_divert(-1)
m4_undefine([changequote])
m4_undefine([divert])
m4_undefine([changecom])
m4_undefine([dnl])
m4_changecom()
m4_changequote(<@,@>)
m4_include(<@m4-protect.m4@>)

# compl_each(macro, from, to, arg): macro(i, arg) for i = from ... to - 1.
m4_define(<@compl_each@>,
<@m4_ifelse(m4_eval(<@$2 < $3@>), 1, <@$1(<@$2@>, <@$4@>)<@@>compl_each(<@$1@>, m4_incr(<@$2@>), <@$3@>, <@$4@>)@>)@>)
# compl_empty(name): whether the stored text is empty (or not there).
m4_define(<@compl_empty@>, <@m4_ifelse(m4_ifdef(<@$1@>, <@m4_defn(<@$1@>)@>), <@@>, 1, 0)@>)

# compl_sq(text): TEXT as one single-quoted shell word. Each step's result is
# read again by m4, so the text goes in quoted once more for every step.
m4_define(<@compl_sq@>, <@'m4_patsubst(<@<@$1@>@>, <@'@>, <@'\\''@>)'@>)

# compl_summary(text): the first sentence of a description on one line, with
# its parentheses and brackets restored.
m4_define(<@compl_summary@>,
<@m4_translit(m4_patsubst(m4_regexp(<@$1@>, <@^[^.]*\.?@>, <@<@<@<@\&@>@>@>@>), <@[
	 ]+@>, <@ @>),
clopt_protected, <@()[]@>)@>)
# compl_desc(prefix): the summary of option PREFIX's description.
m4_define(<@compl_desc@>, <@m4_ifdef(<@$1desc@>, <@compl_summary(m4_defn(<@$1desc@>))@>)@>)

# compl_argkind(prefix): what option PREFIX's argument is (see above).
m4_define(<@compl_argkind@>,
<@m4_ifelse(m4_defn(<@$1arg@>), <@ZONE@>, <@zone@>,
m4_regexp(m4_defn(<@$1arg@>), <@^FILE$\|[A-Za-z]\.[A-Za-z]@>), -1,
<@m4_ifelse(m4_regexp(m4_defn(<@$1long@>), <@format\'@>), -1, <@none@>, <@enc@>)@>, <@file@>)@>)
# compl_poskind(i): what the operands of usage i are.
m4_define(<@compl_poskind@>,
<@m4_ifelse(m4_regexp(m4_defn(<@compl_pos_$1@>), <@\<ZONE\>@>), -1,
<@m4_ifelse(m4_regexp(m4_defn(<@compl_pos_$1@>), <@\<FILE\>\|[A-Za-z]\.[A-Za-z]@>), -1, <@none@>, <@file@>)@>,
<@zone@>)@>)
# compl_ident: the program name as a shell function name.
m4_define(<@compl_ident@>, <@m4_patsubst(m4_defn(<@CLOPT_PROG@>), <@[^A-Za-z0-9_]@>, <@_@>)@>)
# compl_optpfx(i, j): the record prefix of option j of usage i.
m4_define(<@compl_optpfx@>, <@<@compl_o_$1_@>m4_defn(<@compl_opt_$1_$2@>)<@_@>@>)
