# The bytes that stand in for parentheses and brackets in the texts of
# clopt's macro stream, in the order of "()[]" (the same as m4-protect.h):
# clopt_protected expands to them. Included with <@ @> as the quotes.
m4_define(<@clopt_protected@>, <@m4_format(<@%c%c%c%c@>, 14, 15, 2, 3)@>)
