m4_divert(-1)
# Expands the macro stream that clopt makes of a usage text into a manual
# page (man(7) roff), from the same stream that parser.m4 turns into the
# program's parser, so the page and --help tell the same options.
#
#   m4 --prefix-builtins --define=CLOPT_PROG=name --define=CLOPT_STREAM=stream.m4 \
#      --define=MAN_SOURCE="kalvo 1.0" --define=MAN_DATE=2024-01-01 \
#      --define=MAN_BUGREPORT=URL [--define=MAN_EXAMPLES=name.examples] \
#      [--define=MAN_ENVIRONMENT=name.environment] \
#      [--define=MAN_SEE_ALSO=see-also.m4] \
#      [--define=MAN_NO_AUTO_OPTIONS] manpage.m4 > name.1
#
#   m4 --prefix-builtins --define=CLOPT_PROG=name --define=MAN_SECTION=7 \
#      --define=MAN_BODY=name.7.roff ... manpage.m4 > name.7
#
# MAN_EXAMPLES names a file of example(WHAT, COMMAND, OUTPUT[, INPUT]) calls
# (see examples.m4) shown in the EXAMPLES section; MAN_ENVIRONMENT a file of
# variable(NAME, TEXT) calls, the environment variables the program reads,
# shown in the ENVIRONMENT section; MAN_SEE_ALSO a file of page(NAME,
# SECTION) calls, the manual pages of the suite in the order the SEE ALSO
# section lists them (the page itself is left out). MAN_NO_AUTO_OPTIONS
# leaves out the --help and --version options that every usage text gets,
# for a program whose usage text only documents it.
#
# A page that documents no program (MAN_SECTION other than 1) has no usage
# text: MAN_BODY names its text, man(7) roff from its NAME section on,
# copied as it is between the title line and the EXAMPLES section.
#
# The stream is first recorded in macros (usages, their texts and options,
# the last description of an option winning as in the parser), then the
# page is written with the quotes <@ @>, so that brackets and parentheses
# restored in the texts are plain characters.
m4_changequote([,])
m4_define([changequote], m4_defn([m4_changequote]))
m4_define([divert], m4_defn([m4_divert]))
m4_define([changecom], m4_defn([m4_changecom]))
m4_define([dnl], m4_defn([m4_dnl]))

m4_define([clopt_incr], [m4_define([$1], m4_incr(m4_defn([$1])))])
# clopt_put(name, text): store a text without expanding it.
m4_define([clopt_put], [m4_define([$1], [$2])])

# Usages are numbered from 0, the umbrella; clopt_u is the current one.
m4_define([clopt_nu], [0])
m4_define([clopt_u], [-1])
m4_define([clopt_usage],
[m4_define([clopt_u], m4_defn([clopt_nu]))clopt_incr([clopt_nu])m4_dnl
clopt_put([clopt_name_]clopt_u, [$1])clopt_put([clopt_pos_]clopt_u, [$2])m4_dnl
m4_define([clopt_ninter_]clopt_u, [0])m4_define([clopt_nopt_]clopt_u, [0])])

m4_define([clopt_set_umbrella], [clopt_usage([$2], [$3])])
m4_define([clopt_add_command], [clopt_usage([$2], [$3])])
m4_define([clopt_set_umbrella_desc], [clopt_put([clopt_desc_]clopt_u, [$2])])
m4_define([clopt_set_command_desc], [clopt_put([clopt_desc_]clopt_u, [$2])])
m4_define([clopt_set_umbrella_max_posargs], [])
m4_define([clopt_set_command_max_posargs], [])
m4_define([clopt_setopt_allow_unknown_dash], [])
m4_define([clopt_setopt_allow_unknown_dashdash], [])
m4_define([clopt_add_inter],
[clopt_put([clopt_inter_]clopt_u[_]m4_defn([clopt_ninter_]clopt_u), [$1])clopt_incr([clopt_ninter_]clopt_u)])

# clopt_add_option(id, short, long, kind): an option seen again (an explicit
# -h, --help after the automatic one) keeps its place and takes the new names.
m4_define([clopt_add_option],
[m4_ifelse([$4], [auto], [m4_ifdef([MAN_NO_AUTO_OPTIONS], [], [clopt_option($@)])], [clopt_option($@)])])
m4_define([clopt_option],
[m4_ifdef([clopt_o_]clopt_u[_$1_long], [],
[clopt_put([clopt_opt_]clopt_u[_]m4_defn([clopt_nopt_]clopt_u), [$1])clopt_incr([clopt_nopt_]clopt_u)])m4_dnl
clopt_put([clopt_o_]clopt_u[_$1_short], [$2])clopt_put([clopt_o_]clopt_u[_$1_long], [$3])m4_dnl
clopt_kind([clopt_o_]clopt_u[_$1], $4)])
# clopt_kind(prefix, flag|auto|arg, NAME, [mul], [opt])
m4_define([clopt_kind],
[clopt_put([$1_arg], m4_ifelse([$2], [arg], [[$3]]))m4_dnl
clopt_put([$1_opt], m4_ifelse(m4_index([$4 $5], [opt]), [-1], [], [1]))m4_dnl
clopt_put([$1_mul], m4_ifelse(m4_index([$4 $5], [mul]), [-1], [], [1]))])
m4_define([clopt_set_option_desc],
[m4_ifdef([clopt_o_]clopt_u[_$1_long], [clopt_put([clopt_o_]clopt_u[_$1_desc], [$2])])])


# example(WHAT, COMMAND, OUTPUT[, INPUT]) in the examples file: recorded
# like the stream, shown after the options.
m4_define([man_nex], [0])
m4_define([example],
[clopt_put([man_ex_]man_nex[_what], [$1])clopt_put([man_ex_]man_nex[_command], [$2])m4_dnl
clopt_put([man_ex_]man_nex[_output], [$3])clopt_put([man_ex_]man_nex[_input], [$4])clopt_incr([man_nex])])

# variable(NAME, TEXT) in the environment file: recorded the same way,
# shown after the options.
m4_define([man_nenv], [0])
m4_define([variable],
[clopt_put([man_env_]man_nenv[_name], [$1])clopt_put([man_env_]man_nenv[_text], [$2])clopt_incr([man_nenv])])

# page(NAME, SECTION) in the see-also file: the other pages of the suite.
m4_define([man_nsee], [0])
m4_define([page],
[m4_ifelse([$1], m4_defn([CLOPT_PROG]), [],
[clopt_put([man_see_]man_nsee[_name], [$1])clopt_put([man_see_]man_nsee[_section], [$2])clopt_incr([man_nsee])])])

m4_ifdef([MAN_SECTION], [], [m4_define([MAN_SECTION], [1])])
# The stream sets the quotes [ ] again itself.
m4_ifdef([CLOPT_STREAM], [m4_changequote()m4_include(CLOPT_STREAM)])m4_dnl
m4_divert(-1)
m4_ifdef([MAN_EXAMPLES], [m4_changecom([#])m4_include(MAN_EXAMPLES)])
m4_ifdef([MAN_ENVIRONMENT], [m4_changecom([#])m4_include(MAN_ENVIRONMENT)])
m4_ifdef([MAN_SEE_ALSO], [m4_changecom([#])m4_include(MAN_SEE_ALSO)])
m4_undefine([example])
m4_undefine([variable])
m4_undefine([page])
m4_undefine([changequote])
m4_undefine([divert])
m4_undefine([changecom])
m4_undefine([dnl])
m4_changecom()
m4_changequote(<@,@>)
# (m4-protect.m4 lies beside this template)
m4_include(m4_regexp(m4___file__, <@^\(.*/\)?[^/]*$@>, <@<@\1@>@>)<@m4-protect.m4@>)

# man_text(text): a text of the usage as roff input lines: parentheses and
# brackets restored, backslashes escaped, tabs that indent a line made
# blanks, and no line read as a request. Each step's result is read again
# by m4, so the text goes in quoted once for every step: none of its words
# is ever expanded.
m4_define(<@man_text@>,
<@\&m4_translit(m4_patsubst(m4_patsubst(m4_patsubst(<@<@<@<@<@$1@>@>@>@>@>,
<@\\@>, <@\\e@>),
<@^\([.']\)@>, <@\\&\1@>),
<@^	@>, <@        @>),
clopt_protected, <@()[]@>)@>)
# man_name(text): an option name, argument or usage line, dashes as minus signs.
m4_define(<@man_name@>, <@m4_patsubst(<@<@$1@>@>, <@-@>, <@\\-@>)@>)
# man_empty(name): whether the stored text is empty (or not there).
m4_define(<@man_empty@>, <@m4_ifelse(m4_ifdef(<@$1@>, <@m4_defn(<@$1@>)@>), <@@>, 1, 0)@>)

# man_each(macro, from, to, arg): macro(i, arg) for i = from ... to - 1.
m4_define(<@man_each@>,
<@m4_ifelse(m4_eval(<@$2 < $3@>), 1, <@$1(<@$2@>, <@$4@>)man_each(<@$1@>, m4_incr(<@$2@>), <@$3@>, <@$4@>)@>)@>)

# The one-line summary under NAME: the umbrella description's first sentence.
m4_define(<@man_summary@>,
<@m4_ifdef(<@clopt_desc_0@>,
<@man_text(m4_translit(m4_regexp(m4_defn(<@clopt_desc_0@>), <@^[^.]*\.?@>, <@<@<@\&@>@>@>), <@
@>, <@ @>))@>,
<@a program of m4_defn(<@MAN_SOURCE@>)@>)@>)

# The synopsis of usage i; the umbrella's names its options and command.
m4_define(<@man_synopsis@>,
<@m4_ifelse(<@$1@>, 0, <@@>, <@.br
@>).B CLOPT_PROG<@@>m4_ifelse(<@$1@>, 0, <@@>, <@ man_name(m4_defn(<@clopt_name_$1@>))@>)
m4_ifelse(<@$1@>, 0, <@m4_ifelse(clopt_nopt_0, 0, <@@>, <@[\fIOPTION\fR].\|.\|.
@>)m4_ifelse(clopt_nu, 1, <@@>, <@\fICOMMAND\fR
@>)@>)m4_dnl
m4_ifelse(man_empty(<@clopt_pos_$1@>), 1, <@@>, <@man_name(m4_defn(<@clopt_pos_$1@>))
@>)@>)

# The description and free paragraphs of usage i.
m4_define(<@man_paragraphs@>,
<@m4_ifdef(<@clopt_desc_$1@>, <@man_pp<@@>man_block(m4_defn(<@clopt_desc_$1@>))@>)man_each(<@man_inter@>, 0, m4_defn(<@clopt_ninter_$1@>), <@$1@>)@>)
m4_define(<@man_inter@>, <@man_pp<@@>man_block(m4_defn(<@clopt_inter_$2_$1@>))@>)
# man_block(text): a paragraph; one with indented lines is laid out as it
# is written, like the help shows it, the others are filled.
m4_define(<@man_block@>,
<@m4_ifelse(m4_regexp(<@$1@>, <@^[ 	]@>), -1, <@man_text(<@$1@>)
@>, <@.nf
man_text(<@$1@>)
.fi
@>)@>)

# man_pp: a paragraph break, except for the first paragraph of a section.
m4_define(<@man_pp@>, <@m4_ifdef(<@man_fresh@>, <@m4_undefine(<@man_fresh@>)@>, <@.PP
@>)@>)
m4_define(<@man_section@>, <@.SH $1
m4_define(<@man_fresh@>)@>)

# The options of usage i, as tagged paragraphs like the help's option lines.
m4_define(<@man_options@>, <@man_each(<@man_option@>, 0, m4_defn(<@clopt_nopt_$1@>), <@$1@>)@>)
m4_define(<@man_option@>, <@man_option_entry(<@clopt_o_$2_@>m4_defn(<@clopt_opt_$2_$1@>)<@_@>)@>)
m4_define(<@man_option_entry@>,
<@.TP
m4_ifelse(man_empty(<@$1short@>), 1, <@@>,
<@\fB\-man_name(m4_defn(<@$1short@>))\fR@>m4_ifelse(man_empty(<@$1long@>), 1, <@@>, <@<@, @>@>))<@@>m4_dnl
m4_ifelse(man_empty(<@$1long@>), 1, <@@>, <@\fB\-\-man_name(m4_defn(<@$1long@>))\fR@>)<@@>m4_dnl
m4_ifelse(man_empty(<@$1arg@>), 1, <@@>,
<@m4_ifelse(man_empty(<@$1opt@>), 1, <@@>, <@[@>)m4_dnl
m4_ifelse(man_empty(<@$1long@>), 1, <@ @>, <@=@>)\fI<@@>man_name(m4_defn(<@$1arg@>))\fR<@@>m4_dnl
m4_ifelse(man_empty(<@$1opt@>), 1, <@@>, <@]@>)m4_ifelse(man_empty(<@$1mul@>), 1, <@@>, <@.\|.\|.@>)@>)
m4_ifdef(<@$1desc@>, <@man_text(m4_defn(<@$1desc@>))
@>)@>)

# Each command of a program with commands: its synopsis, texts and options.
m4_define(<@man_command@>,
<@.SS "man_name(m4_defn(<@clopt_name_$1@>))"
.B CLOPT_PROG man_name(m4_defn(<@clopt_name_$1@>))
m4_ifelse(man_empty(<@clopt_pos_$1@>), 1, <@@>, <@man_name(m4_defn(<@clopt_pos_$1@>))
@>)man_paragraphs(<@$1@>)m4_ifelse(m4_defn(<@clopt_nopt_$1@>), 0, <@@>, <@.PP
Options:
man_options(<@$1@>)@>)@>)

# Example i: what it shows as a paragraph, then the session at a shell
# prompt: its standard input shown as a file first (the test runs it with
# such a file as standard input), the command, and what it prints.
m4_define(<@man_example@>,
<@man_pp<@@>man_text(m4_defn(<@man_ex_$1_what@>))
.PP
.RS 4
.EX
m4_ifelse(man_empty(<@man_ex_$1_input@>), 1, <@@>, <@$ \fBcat input\fR
man_name(man_text(m4_defn(<@man_ex_$1_input@>)))
@>)$ \fB<@@>man_name(man_text(m4_defn(<@man_ex_$1_command@>)))m4_dnl
m4_ifelse(man_empty(<@man_ex_$1_input@>), 1, <@@>, <@ < input@>)\fR
m4_ifelse(man_empty(<@man_ex_$1_output@>), 1, <@@>, <@man_name(man_text(m4_defn(<@man_ex_$1_output@>)))
@>).EE
.RE
@>)

# Environment variable i, as a tagged paragraph.
m4_define(<@man_variable@>,
<@.TP
.B man_name(m4_defn(<@man_env_$1_name@>))
man_text(m4_defn(<@man_env_$1_text@>))
@>)

# SEE ALSO entry i: the page's name and section, a comma after all but
# the last.
m4_define(<@man_see@>,
<@.BR man_name(m4_defn(<@man_see_$1_name@>)) (m4_defn(<@man_see_$1_section@>))m4_dnl
m4_ifelse(m4_incr(<@$1@>), man_nsee, <@@>, <@ ,@>)
@>)

# Example i as a case of the command-line test runner (tests/cli), so the
# examples are checked against the programs.
m4_define(<@man_case@>,
<@=== man_oneline(m4_defn(<@man_ex_$1_what@>))
$ m4_defn(<@man_ex_$1_command@>)
m4_ifelse(man_empty(<@man_ex_$1_input@>), 1, <@@>, <@man_lines(<@< @>, m4_defn(<@man_ex_$1_input@>))
@>)m4_ifelse(man_empty(<@man_ex_$1_output@>), 1, <@@>, <@man_lines(<@> @>, m4_defn(<@man_ex_$1_output@>))
@>)
@>)
m4_define(<@man_oneline@>, <@m4_patsubst(<@<@$1@>@>, <@
@>, <@ @>)@>)
m4_define(<@man_lines@>, <@m4_patsubst(<@<@$2@>@>, <@^@>, <@$1@>)@>)

m4_define(<@man_page@>, <@m4_dnl
.TH m4_translit(m4_defn(<@CLOPT_PROG@>), a-z, A-Z) m4_defn(<@MAN_SECTION@>) "m4_defn(<@MAN_DATE@>)" "m4_defn(<@MAN_SOURCE@>)" "kalvo manual"
m4_ifdef(<@MAN_BODY@>, <@m4_undivert(m4_defn(<@MAN_BODY@>))@>, <@man_program()@>)m4_dnl
m4_ifelse(man_nex, 0, <@@>, <@man_section(<@EXAMPLES@>)man_each(<@man_example@>, 0, man_nex)@>)m4_dnl
m4_ifelse(man_nsee, 0, <@@>, <@.SH "SEE ALSO"
man_each(<@man_see@>, 0, man_nsee)@>)m4_dnl
.SH "REPORTING BUGS"
Report bugs to man_text(m4_defn(<@MAN_BUGREPORT@>)).
@>)

# The sections of a program's page between the title line and EXAMPLES.
m4_define(<@man_program@>, <@m4_dnl
.SH NAME
CLOPT_PROG \- man_summary
.SH SYNOPSIS
man_each(<@man_synopsis@>, 0, clopt_nu)m4_dnl
man_section(<@DESCRIPTION@>)m4_dnl
man_paragraphs(0)m4_dnl
m4_ifelse(clopt_nu, 1, <@@>, <@.SH COMMANDS
man_each(<@man_command@>, 1, clopt_nu)@>)m4_dnl
m4_ifelse(clopt_nopt_0, 0, <@@>, <@.SH OPTIONS
man_options(0)@>)m4_dnl
m4_ifelse(man_nenv, 0, <@@>, <@man_section(<@ENVIRONMENT@>)man_each(<@man_variable@>, 0, man_nenv)@>)m4_dnl
@>)

m4_divert(0)m4_dnl
m4_ifdef(<@MAN_CASES@>, <@man_each(<@man_case@>, 0, man_nex)@>, <@man_page@>)<@@>m4_dnl
