/* whenq-parse: the LALR(1) grammar of date expressions and whenq_parse.
 *
 * The parser is pure: the comparison under construction, the scanner and
 * the result live in whenq_parse's frame, nothing survives a call.  Its
 * symbols carry the prefix whenq_yy, like the scanner's. */

%code requires {
#include <kalvo/whenq.h>

#ifndef YY_TYPEDEF_YY_SCANNER_T
#define YY_TYPEDEF_YY_SCANNER_T
typedef void *yyscan_t;
#endif
}

%code top {
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
}

%code {
#include <kalvo/dt-io.h>
#include <kalvo/dt-locale.h>
#include <kalvo/dt-text.h>
#include <kalvo/strops.h>
#include <kalvo/token.h>

#define YYSTYPE WHENQ_YYSTYPE
#include "whenq-scan.h"

/* The parser stack starts with room for 200 entries and doubles up to
 * 10000; an expression needing more fails with "memory exhausted". */
#define YYINITDEPTH 200
#define YYMAXDEPTH 10000

/* A pending errno is reported with the parser's messages, so allocations
 * that succeed must not leave one behind (malloc may set ENOMEM on the way
 * to a fallback that then succeeds). */
static void *alloc_keeping_errno(size_t size);
#define YYMALLOC alloc_keeping_errno
#define YYFREE free

static void yyerror(yyscan_t scanner, whenq_kv_t *ckv, whenq_t *result, const char *msg);
static whenq_t new_node(uint32_t kind);
static int numeric_field_p(dt_spec_t spec);
static int32_t read_number(const char *text);
static int32_t read_name(dt_spec_t spec, const char *text);
}

%define api.pure full
%define api.prefix {whenq_yy}
%param {yyscan_t scanner}
%parse-param {whenq_kv_t *ckv} {whenq_t *result}
%expect 0

%union {
	const char *text;
	whenq_t node;
}

%token TOK_EQ 258 TOK_NE 259 TOK_LT 260 TOK_LE 261 TOK_GT 262 TOK_GE 263
%token <text> TOK_SPEC 264 TOK_STRING 265 TOK_WORD 266 TOK_INT 267
%token TOK_OR 268 TOK_AND 269 TOK_NOT 270 TOK_LPAREN 271 TOK_RPAREN 272

%type <node> stmt

/* subtrees left on the stack by a failed parse */
%destructor { free_whenq($$); free($$); } <node>

%left TOK_OR
%left TOK_AND
%precedence TOK_NOT

%start root

%%

root:
	stmt {
		/* a complete expression followed by anything but && or ||:
		 * the rest of the text is not read */
		*result = $1;
		YYACCEPT;
	}
	;

stmt:
	reset cmp {
		if (($$ = new_node(WHENQ_KV)) == NULL) {
			YYNOMEM;
		}
		$$->kv = *ckv;
	}
	| stmt TOK_OR stmt {
		if (($$ = new_node(WHENQ_OR)) == NULL) {
			free_whenq($1), free($1);
			free_whenq($3), free($3);
			YYNOMEM;
		}
		$$->left = $1;
		$$->right = $3;
	}
	| stmt TOK_AND stmt {
		if (($$ = new_node(WHENQ_AND)) == NULL) {
			free_whenq($1), free($1);
			free_whenq($3), free($3);
			YYNOMEM;
		}
		$$->left = $1;
		$$->right = $3;
	}
	| TOK_NOT stmt {
		$$ = $2;
		$$->kind ^= WHENQ_NEGA;
	}
	| TOK_LPAREN stmt TOK_RPAREN {
		$$ = $2;
	}
	;

cmp:
	val
	| spec TOK_LT { ckv->op = OP_LT; } val
	| spec TOK_GT { ckv->op = OP_GT; } val
	| spec TOK_LE { ckv->op = OP_LE; } val
	| spec TOK_GE { ckv->op = OP_GE; } val
	| spec TOK_EQ { ckv->op = OP_EQ; } val
	| spec TOK_NE { ckv->op = OP_NE; } val
	;

spec:
	%empty
	| TOK_SPEC {
		ckv->spec = __tok_spec($1, NULL);
	}
	;

val:
	TOK_WORD {
		/* a whole datetime; one the readers cannot read stays in the
		 * leaf without a type, which is no error */
		int err = errno;
		dt_dt_t d = dt_io_strpdt($1, NULL, 0, NULL);
		if (dt_dt_typ(d) == DT_UNK) {
			d = dt_strpdt($1, NULL, NULL);
		}
		errno = err;
		ckv->value.dt = d;
		ckv->spec = dt_spec_set_kind(ckv->spec, WHENQ_SPEC_DATETIME);
	}
	| TOK_STRING {
		if (numeric_field_p(ckv->spec)) {
			ckv->value.i = read_number($1);
		} else {
			ckv->value.i = read_name(ckv->spec, $1);
		}
	}
	| TOK_INT {
		/* a bare number compares with nothing */
		if (!numeric_field_p(ckv->spec)) {
			YYABORT;
		}
		ckv->value.i = read_number($1);
	}
	;

reset:
	%empty {
		memset(ckv, 0, sizeof(*ckv));
	}
	;

%%

static void yyerror(yyscan_t scanner, whenq_kv_t *ckv, whenq_t *result, const char *msg)
{
	(void)scanner, (void)ckv, (void)result;
	if (errno != 0) {
		fprintf(stderr, "whenq-parser: %s: %s\n", msg, strerror(errno));
	} else {
		fprintf(stderr, "whenq-parser: %s\n", msg);
	}
}

static void *alloc_keeping_errno(size_t size)
{
	int err = errno;
	void *p = malloc(size);
	if (p != NULL) {
		errno = err;
	}
	return p;
}

static whenq_t new_node(uint32_t kind)
{
	whenq_t n = alloc_keeping_errno(sizeof(*n));
	if (n != NULL) {
		memset(n, 0, sizeof(*n));
		n->kind = kind;
	}
	return n;
}

static int numeric_field_p(dt_spec_t spec)
{
	unsigned k = dt_spec_kind(spec);
	return k >= DT_SPEC_YEAR && k <= DT_SPEC_CNT_WEEK;
}

/* The decimal number at the start of TEXT, cut to 32 bits. */
static int32_t read_number(const char *text)
{
	int err = errno;
	long v = strtol(text, NULL, 10);
	errno = err;
	return (int32_t)(uint32_t)(unsigned long)v;
}

/* The index of the weekday or month name at the start of TEXT in the name
 * style of SPEC, -1 for an unknown name; 0 for fields without names. */
static int32_t read_name(dt_spec_t spec, const char *text)
{
	const char *const *abbr, *const *full;
	size_t nabbr, nfull;
	const char *abab;

	switch (dt_spec_kind(spec)) {
	case DT_SPEC_WDAY_NAME:
		abbr = kvt_abbr_wday, nabbr = kvt_nabbr_wday;
		full = kvt_long_wday, nfull = kvt_nlong_wday;
		abab = kvt_abab_wday;
		break;
	case DT_SPEC_MON_NAME:
		abbr = kvt_abbr_mon, nabbr = kvt_nabbr_mon;
		full = kvt_long_mon, nfull = kvt_nlong_mon;
		abab = kvt_abab_mon;
		break;
	default:
		return 0;
	}
	if (dt_spec_abbr(spec) == DT_SPEC_ABBR_ONE) {
		const char *at = text[0] != '\0' ? strchr(abab, text[0]) : NULL;
		return at != NULL ? (int32_t)(at - abab) : -1;
	}
	if (dt_spec_abbr(spec) == DT_SPEC_ABBR_LONG) {
		return strtoarri(text, NULL, full, nfull);
	}
	return strtoarri(text, NULL, abbr, nabbr);
}

int whenq_parse(whenq_t *result, const char *text, size_t len)
{
	whenq_kv_t ckv;
	yyscan_t scanner;
	YY_BUFFER_STATE buf;
	char *copy;
	int rc;

	/* the scanner needs two NUL bytes after the text */
	if (len > SIZE_MAX - 2 || (copy = malloc(len + 2)) == NULL) {
		return -1;
	}
	memcpy(copy, text, len);
	copy[len] = copy[len + 1] = '\0';
	if (whenq_yylex_init(&scanner) != 0) {
		free(copy);
		return -1;
	}
	buf = whenq_yy_scan_buffer(copy, len + 2, scanner);
	/* only errors of this parse end up in the parser's messages */
	errno = 0;
	rc = whenq_yyparse(scanner, &ckv, result);
	whenq_yy_delete_buffer(buf, scanner);
	whenq_yylex_destroy(scanner);
	free(copy);
	return rc == 0 ? 0 : -1;
}
