# cmake -DCLOPT=<clopt> -DM4=<m4> -DTEMPLATE=<manpage.m4> -DUSAGE=<file>
#       -DWORK=<dir> -P render-check.cmake
# Renders a usage text full of roff and m4 syntax into a page and checks
# that its texts come out as written, as text.
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${CLOPT} ${USAGE} OUTPUT_FILE ${WORK}/hostile.clopt.m4 RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "clopt failed")
endif()
execute_process(COMMAND ${M4} --prefix-builtins --define=CLOPT_PROG=hostile
    --define=CLOPT_STREAM=${WORK}/hostile.clopt.m4 "--define=MAN_SOURCE=kalvo test"
    --define=MAN_DATE=2012-01-01 --define=MAN_BUGREPORT=https://example.org/bugs ${TEMPLATE}
  OUTPUT_FILE ${WORK}/hostile.1 ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT err STREQUAL "")
  message(FATAL_ERROR "m4 failed (${status}): ${err}")
endif()
file(READ ${WORK}/hostile.1 page)
foreach(want
    "\n\\&.TH starts this line,\n\\&'and so does a quote.\n"
    "A backslash \\efB and \\e\\e stay text, as do m4_define(x, y), dnl, divert(1),\n"
    "changequote([,]), clopt_add_option([x]), CLOPT_PROG, # and //, a lone ] bracket,\n"
    "\n.nf\n\\&\tand a tab.\n.fi\n"
    "\\fB\\-x\\fR, \\fB\\-\\-ex\\fR[=\\fIARG\\fR].\\|.\\|.\n\\&Meta: (parens) [brackets] \\en and `quotes'\n\\&.a leading dot"
    "\\fB\\-y\\fR \\fINUM\\fR\n\\&Short only.\n"
    ".B hostile\n[\\fIOPTION\\fR].\\|.\\|.\nFILE [\\-]\n"
    "Report bugs to \\&https://example.org/bugs.\n")
  string(FIND "${page}" "${want}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the page lacks:\n${want}\n--- page:\n${page}")
  endif()
endforeach()
