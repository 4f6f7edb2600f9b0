/* token: internal routines (not installed). */
#ifndef KALVO_TOKEN_INTERNAL_H
#define KALVO_TOKEN_INTERNAL_H

#include <kalvo/token.h>

DT_BEGIN_DECLS

/* Cut the next token from the NUL-terminated format at FMT.
 * A literal character gives kind DT_SPEC_NONE (so does "%" followed by an
 * unknown letter; its first character is then "%").  NEXT, when non-null,
 * receives the position behind the token; it never passes the terminating
 * NUL. */
dt_spec_t __tok_spec(const char *fmt, const char **next);

DT_END_DECLS

#endif
