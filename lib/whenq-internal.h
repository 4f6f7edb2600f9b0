/* whenq: internal routines of the date-expression tree (not installed). */
#ifndef KALVO_WHENQ_INTERNAL_H
#define KALVO_WHENQ_INTERNAL_H

#include <kalvo/whenq.h>

DT_BEGIN_DECLS

/* Push every negation of the tree at NODE down to the comparisons: a
 * negated AND becomes an OR of negated operands and vice versa, a negated
 * leaf takes the opposite operator (OP_NONE and OP_EQ become OP_NE).
 * Afterwards no node carries WHENQ_NEGA.  Returns 0, or -1 when memory
 * for the walk ran out (the tree is then equivalent, partly rewritten).
 * Example: "!(%Y<2012&&%m>3)" becomes "%Y>=2012 || %m<=3". */
int __denega(whenq_t node);

/* Rewrite the negation-free tree at NODE in place into disjunctive normal
 * form: no OR node below an AND node.  AND nodes are distributed over their
 * OR operands (the operand needed twice is deep-copied, so every node keeps
 * one parent) and an OR whose left operand is an OR is re-associated to the
 * right.  Returns 0, or -1 when a node could not be allocated or the
 * rewrite would need more than WHENQ_DNF_MAX new nodes; the tree is then
 * whole and equivalent to the one passed in, but only partly rewritten.
 * Example: "a&&(b||c)" becomes "(a&&b)||(a'&&c)", a' a copy of a. */
int __dnf(whenq_t node);
#define WHENQ_DNF_MAX	(1U << 20)

/* Print the tree at NODE on standard output, one line per node, each line
 * indented by INDENT blanks plus two per level: "AND"/"NAND", "OR"/"NOR",
 * or the comparison (as "!(...)" when the leaf is negated).  Returns 0, or
 * -1 when memory for the walk ran out. */
int __pr(whenq_t node, size_t indent);

/* Print one comparison on standard output, without a newline: the field
 * ("%Y ", "%b ", ...), the operator ("< ", "== ", ...) and the value.
 * Example: the leaf of "%m==3" prints as "%b == Mar". */
void __pr_val(whenq_kv_t kv);

/* Print the leaves of the tree at NODE in order on one line, joined by
 * " && " and " || ", without parentheses, negation marks or newline.
 * Returns 0, or -1 when memory for the walk ran out. */
int __pr_infix(whenq_t node);

DT_END_DECLS

#endif
