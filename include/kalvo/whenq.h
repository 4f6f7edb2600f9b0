/* whenq: date expressions.
 *
 * A date expression is a boolean formula whose atoms compare one date field,
 * or a whole datetime, with a value: "%Y<2012" (year before 2012),
 * "%a!='Mon'" (weekday other than Monday), "2012-03-01" (that date), joined
 * by "&&", "||", "!" and parentheses; "!" binds tightest, then "&&", then
 * "||".  whenq_parse turns the text of one expression into a tree of nodes
 * whose leaves hold one comparison each; values are converted while parsing,
 * so the tree does not refer back to the text.
 *
 * Threads: parsing is reentrant; distinct expressions may be parsed and
 * trees used and freed in any number of threads at once (a tree by one
 * thread at a time).  Values are read with the names of dt-locale.h and
 * the base date as date-text.h says. */
#ifndef KALVO_WHENQ_H
#define KALVO_WHENQ_H

#include <stddef.h>
#include <stdint.h>

#include <kalvo/dt-export.h>
#include <kalvo/dt-core.h>
#include <kalvo/token.h>

DT_BEGIN_DECLS

/* Node kinds (the low 31 bits of a node's kind word). */
enum {
	WHENQ_KV = 1,	/* a leaf: one comparison */
	WHENQ_AND = 2,
	WHENQ_OR = 3
};
/* The kind word's top bit: the node stands negated. */
#define WHENQ_NEGA	0x80000000U
#define WHENQ_KIND(k)	((k) & ~WHENQ_NEGA)

/* Comparison operators.  A code and its negation add up to 7 (EQ and NE,
 * LT and GE, LE and GT); OP_NONE (no operator written) means equality. */
typedef enum {
	OP_NONE = 0,
	OP_EQ = 1,
	OP_LT = 2,
	OP_LE = 3,
	OP_GT = 4,
	OP_GE = 5,
	OP_NE = 6
} whenq_op_t;

/* The spec kind of a comparison whose value is a whole datetime; no format
 * specifier has it. */
#define WHENQ_SPEC_DATETIME	1U

/* One comparison.  SPEC names the field compared (dt_spec_kind of it:
 * DT_SPEC_YEAR .. DT_SPEC_CNT_WEEK for numbers, DT_SPEC_WDAY_NAME and
 * DT_SPEC_MON_NAME for names, with dt_spec_abbr the name style), or is
 * WHENQ_SPEC_DATETIME for a whole datetime, or 0 when no field is named.
 * OP holds a whenq_op_t.  The value is the datetime for WHENQ_SPEC_DATETIME,
 * else the number (or name index, -1 for an unknown name) in I. */
typedef struct {
	dt_spec_t spec;
	uint32_t op;
	union {
		dt_dt_t dt;
		int32_t i;
	} value;
} whenq_kv_t;

/* A tree node.  AND and OR nodes use LEFT and RIGHT; leaves use KV. */
typedef struct whenq_s *whenq_t;
struct whenq_s {
	uint32_t kind;
	whenq_t left;
	union {
		whenq_t right;
		whenq_kv_t kv;
	};
};

/* Parse the LEN bytes at TEXT as one date expression.  On success stores
 * the tree through RESULT (the caller owns it: free_whenq, then free the
 * root) and returns 0.  Text after a complete expression is ignored, so
 * "a)" parses as "a".  On failure returns -1 and leaves RESULT untouched;
 * syntax errors and an expression nested too deeply print one line
 * "whenq-parser: syntax error" (or "memory exhausted") on standard error,
 * while a bare number where no numeric field is named ("2012", "%a<3")
 * fails silently.  Each call is independent of the previous ones.
 * Example: whenq_parse(&t, "%Y<2012", 7) gives a leaf with the dt_spec_t of
 * "%Y", OP_LT and the value 2012. */
DT_EXPORT int whenq_parse(whenq_t *result, const char *text, size_t len);

/* A deep copy of the tree at NODE: every node is new, with the same kind
 * word and comparison.  Null when memory runs out (nothing is then left
 * allocated).  Example: whenq_copy of the tree of "a&&b" is a new AND node
 * over new leaves a and b. */
DT_EXPORT whenq_t whenq_copy(whenq_t node);

/* Release every node below NODE (both operand subtrees of an AND or OR
 * node); NODE itself belongs to its owner, who frees it.  A leaf or a null
 * NODE releases nothing.  Example: free_whenq(t); free(t); */
DT_EXPORT void free_whenq(whenq_t node);

/* The whenq program without its option handling: ARGV[1] .. ARGV[ARGC-1]
 * are date expressions.  For each one prints the parsed tree, the tree with
 * the negations pushed down to the comparisons and rewritten into
 * disjunctive normal form, and that form on one line, each followed by an
 * empty line (the last by a newline only).  An expression that does not
 * parse prints the parser's message only.  Returns 0, or 1 when any
 * expression failed.  Example: for "!(%Y<2012&&%m>3)" the last line is
 * "%Y >= 2012 || %b <= Mar". */
DT_EXPORT int whenq_main(int argc, char *argv[]);

DT_END_DECLS

#endif
