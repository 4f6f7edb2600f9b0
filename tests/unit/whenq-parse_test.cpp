// Parsing date expressions: leaves, values, precedence, ignored trailing
// text, the parser's messages and its limits.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include <kalvo/date-core.h>
#include <kalvo/dt-core.h>
#include <kalvo/whenq.h>

// What another flex scanner and bison parser with the default names define
// in the same program; linking this test proves the expression parser's
// symbols stay out of their way.
extern "C" {
int yydebug, yynerrs, yychar, yylval, yyleng;
char *yytext;
int yylex(void) { return 0; }
int yyparse(void) { return 7; }
void yyerror(const char *) {}
}

namespace {

// Owner of a parsed tree.
struct Tree {
	whenq_t t = nullptr;
	int rc = 0;
	std::string err;	// what the parser printed

	explicit Tree(const std::string &text)
	{
		testing::internal::CaptureStderr();
		rc = whenq_parse(&t, text.data(), text.size());
		err = testing::internal::GetCapturedStderr();
	}
	~Tree()
	{
		free_whenq(t);
		std::free(t);
	}
	Tree(const Tree &) = delete;
	Tree &operator=(const Tree &) = delete;
};

uint32_t kind(whenq_t n)
{
	return WHENQ_KIND(n->kind);
}

// Leaves of the form %d==N show as the letter N ('a' for 1), others as "?";
// a negated node is marked with "!".
std::string shape(whenq_t n)
{
	std::string neg = (n->kind & WHENQ_NEGA) ? "!" : "";
	switch (kind(n)) {
	case WHENQ_AND:
		return neg + "AND(" + shape(n->left) + "," + shape(n->right) + ")";
	case WHENQ_OR:
		return neg + "OR(" + shape(n->left) + "," + shape(n->right) + ")";
	default:
		if (dt_spec_kind(n->kv.spec) == DT_SPEC_MDAY && n->kv.op == OP_EQ) {
			return neg + std::string(1, (char)('a' + n->kv.value.i - 1));
		}
		return neg + "?";
	}
}

struct LeafCase {
	const char *text;
	unsigned spec_kind;
	uint32_t op;
	int32_t value;
};

TEST(WhenqParse, FieldLeaves)
{
	const LeafCase cases[] = {
		{"%Y<2012", DT_SPEC_YEAR, OP_LT, 2012},
		{"%Y>2012", DT_SPEC_YEAR, OP_GT, 2012},
		{"%Y<=2012", DT_SPEC_YEAR, OP_LE, 2012},
		{"%Y>=2012", DT_SPEC_YEAR, OP_GE, 2012},
		{"%Y==2012", DT_SPEC_YEAR, OP_EQ, 2012},
		{"%Y=2012", DT_SPEC_YEAR, OP_EQ, 2012},
		{"%Y!=2012", DT_SPEC_YEAR, OP_NE, 2012},
		{"%m==3", DT_SPEC_MON, OP_EQ, 3},
		{"%d!=31", DT_SPEC_MDAY, OP_NE, 31},
		{"%j<100", DT_SPEC_YDAY, OP_LT, 100},
		// names, compared without regard to case
		{"%b=='Mar'", DT_SPEC_MON_NAME, OP_EQ, 3},
		{"%b=='mar'", DT_SPEC_MON_NAME, OP_EQ, 3},
		{"%B=='DECEMBER'", DT_SPEC_MON_NAME, OP_EQ, 12},
		{"%A=='monday'", DT_SPEC_WDAY_NAME, OP_EQ, 1},
		{"%a!=\"Sun\"", DT_SPEC_WDAY_NAME, OP_NE, 7},
		{"%_a=='M'", DT_SPEC_WDAY_NAME, OP_EQ, 1},
		{"%_a=='S'", DT_SPEC_WDAY_NAME, OP_EQ, 7},
		{"%_a=='m'", DT_SPEC_WDAY_NAME, OP_EQ, -1},
		{"%b=='Foo'", DT_SPEC_MON_NAME, OP_EQ, -1},
		{"%a<'3'", DT_SPEC_WDAY_NAME, OP_LT, -1},
		{"%b==''", DT_SPEC_MON_NAME, OP_EQ, -1},
		// numbers in quotes: the digits at the start, cut to 32 bits
		{"%m=='Mar'", DT_SPEC_MON, OP_EQ, 0},
		{"%Y=='2012abc'", DT_SPEC_YEAR, OP_EQ, 2012},
		{"%Y=='4294967298'", DT_SPEC_YEAR, OP_EQ, 2},
		// a bare number of a numeric field is read the same way
		{"%Y<4294967298", DT_SPEC_YEAR, OP_LT, 2},
		// fields that take no value
		{"%H=='12'", DT_SPEC_HOUR, OP_EQ, 0},
		{"==\"x\"", 0, OP_EQ, 0},
	};
	for (const LeafCase &c : cases) {
		Tree t(c.text);
		ASSERT_EQ(t.rc, 0) << c.text;
		EXPECT_EQ(t.err, "") << c.text;
		ASSERT_EQ(t.t->kind, (uint32_t)WHENQ_KV) << c.text;
		EXPECT_EQ(dt_spec_kind(t.t->kv.spec), c.spec_kind) << c.text;
		EXPECT_EQ(t.t->kv.op, c.op) << c.text;
		EXPECT_EQ(t.t->kv.value.i, c.value) << c.text;
	}
}

TEST(WhenqParse, NameStyleKept)
{
	Tree t("%_a=='M'");
	ASSERT_EQ(t.rc, 0);
	EXPECT_EQ(dt_spec_abbr(t.t->kv.spec), (unsigned)DT_SPEC_ABBR_ONE);
}

TEST(WhenqParse, WholeDatetimeLeaves)
{
	struct Case {
		const char *text;
		uint32_t op;
	} cases[] = {
		{"2012-03-01", OP_NONE},
		{">2012-03-01", OP_GT},
		{"!=2012-03-01", OP_NE},
		{"<=2012-03-01 ", OP_LE},
		{"2012-03-01&&%Y<3000", OP_NONE},
	};
	for (const Case &c : cases) {
		Tree t(c.text);
		ASSERT_EQ(t.rc, 0) << c.text;
		whenq_t leaf = kind(t.t) == WHENQ_KV ? t.t : t.t->left;
		EXPECT_EQ(dt_spec_kind(leaf->kv.spec), WHENQ_SPEC_DATETIME) << c.text;
		EXPECT_EQ(leaf->kv.op, c.op) << c.text;
		EXPECT_EQ(dt_dt_typ(leaf->kv.value.dt), DT_YMD) << c.text;
		EXPECT_EQ(dt_date_payload(dt_dt_date(leaf->kv.value.dt)), dt_make_ymd(2012, 3, 1)) << c.text;
	}

	// a datetime with its time of day
	Tree dt("2012-03-01T12:34:56");
	ASSERT_EQ(dt.rc, 0);
	EXPECT_TRUE(dt_dt_has_time(dt.t->kv.value.dt));

	// a word the readers cannot read is kept without a type, no error
	Tree junk("tomorrow-ish");
	ASSERT_EQ(junk.rc, 0);
	EXPECT_EQ(junk.err, "");
	EXPECT_EQ(dt_spec_kind(junk.t->kv.spec), WHENQ_SPEC_DATETIME);
	EXPECT_EQ(dt_dt_typ(junk.t->kv.value.dt), DT_UNK);

	// "%Y < 2012": the word "%Y " (with its blank), then ignored text
	Tree blanks("%Y < 2012");
	ASSERT_EQ(blanks.rc, 0);
	EXPECT_EQ(blanks.t->kind, (uint32_t)WHENQ_KV);
	EXPECT_EQ(dt_spec_kind(blanks.t->kv.spec), WHENQ_SPEC_DATETIME);
	EXPECT_EQ(blanks.t->kv.op, (uint32_t)OP_NONE);
}

TEST(WhenqParse, PrecedenceAndGrouping)
{
	struct Case {
		const char *text;
		const char *shape;
	} cases[] = {
		{"%d==1||%d==2&&%d==3", "OR(a,AND(b,c))"},
		{"%d==1&&%d==2||%d==3", "OR(AND(a,b),c)"},
		{"(%d==1||%d==2)&&%d==3", "AND(OR(a,b),c)"},
		{"%d==1||%d==2||%d==3", "OR(OR(a,b),c)"},
		{"%d==1&&%d==2&&%d==3", "AND(AND(a,b),c)"},
		{"!%d==1&&%d==2", "AND(!a,b)"},
		{"!(%d==1&&%d==2)", "!AND(a,b)"},
		{"!!%d==1", "a"},
		{"!!!%d==1", "!a"},
		{"!(!%d==1||%d==2)", "!OR(!a,b)"},
		{"((%d==1))", "a"},
		{"%d==1 ||%d==2", "OR(?,b)"},	// "1 " is a word: a datetime
	};
	for (const Case &c : cases) {
		Tree t(c.text);
		ASSERT_EQ(t.rc, 0) << c.text;
		EXPECT_EQ(shape(t.t), c.shape) << c.text;
	}
}

TEST(WhenqParse, TrailingTextIgnored)
{
	const char *texts[] = {"%d==1)", "%d==1(x", "%d==1(b)", "%d==1!", "%d==1<3", "%d==1=x", "(%d==1))"};
	for (const char *text : texts) {
		Tree t(text);
		ASSERT_EQ(t.rc, 0) << text;
		EXPECT_EQ(t.err, "") << text;
		EXPECT_EQ(t.t->kind, (uint32_t)WHENQ_KV) << text;
		EXPECT_EQ(t.t->kv.value.i, 1) << text;
	}
}

TEST(WhenqParse, Failures)
{
	struct Case {
		const char *text;
		const char *err;
	} cases[] = {
		{"", "whenq-parser: syntax error\n"},
		{"   ", "whenq-parser: syntax error\n"},
		{"%d==1&&", "whenq-parser: syntax error\n"},
		{"(%d==1", "whenq-parser: syntax error\n"},
		{")", "whenq-parser: syntax error\n"},
		{"!", "whenq-parser: syntax error\n"},
		{"%Y", "whenq-parser: syntax error\n"},
		{"%Y<", "whenq-parser: syntax error\n"},
		{"%Y<<3", "whenq-parser: syntax error\n"},
		{"%d==1||&&%d==2", "whenq-parser: syntax error\n"},
		// a bare number where no numeric field is named: no message
		{"2012", ""},
		{"<2012", ""},
		{"%a<3", ""},
		{"%b==3", ""},
		{"%d==1&&2012", ""},
		{"%d==1||(%H==12)", ""},
	};
	for (const Case &c : cases) {
		whenq_t untouched = reinterpret_cast<whenq_t>(&cases);
		testing::internal::CaptureStderr();
		int rc = whenq_parse(&untouched, c.text, std::strlen(c.text));
		EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err) << c.text;
		EXPECT_EQ(rc, -1) << c.text;
		EXPECT_EQ(untouched, reinterpret_cast<whenq_t>(&cases)) << c.text;
	}
}

// An error number left over from before the parse is not reported.
TEST(WhenqParse, StaleErrnoNotReported)
{
	errno = EINVAL;
	Tree t("%d==1&&");
	EXPECT_EQ(t.err, "whenq-parser: syntax error\n");
}

// The text is the LEN bytes given, not up to a NUL; NUL bytes inside are
// part of words.
TEST(WhenqParse, LengthBoundsTheText)
{
	whenq_t t = nullptr;
	ASSERT_EQ(whenq_parse(&t, "%d==1&&%d==2", 5), 0);
	EXPECT_EQ(shape(t), "a");
	std::free(t);

	t = nullptr;
	ASSERT_EQ(whenq_parse(&t, "x\0y||%d==1", 10), 0);
	EXPECT_EQ(kind(t), (uint32_t)WHENQ_OR);
	free_whenq(t);
	std::free(t);
}

// One parse leaves nothing behind for the next: a parse that stopped early,
// one that failed and one that succeeded in turn.
TEST(WhenqParse, CallsIndependent)
{
	for (int round = 0; round < 3; round++) {
		{
			Tree t("%d==1(%d==2");
			EXPECT_EQ(shape(t.t), "a");
		}
		{
			Tree t("(%d==2||'x");
			EXPECT_EQ(t.rc, -1);
		}
		{
			Tree t("%d==3||%d==4");
			ASSERT_EQ(t.rc, 0);
			EXPECT_EQ(shape(t.t), "OR(c,d)");
		}
	}
}

TEST(WhenqParse, StackLimit)
{
	// well inside the limit
	std::string ok = std::string(2000, '(') + "%d==1" + std::string(2000, ')');
	Tree shallow(ok);
	ASSERT_EQ(shallow.rc, 0);
	EXPECT_EQ(shape(shallow.t), "a");

	const std::string deep[] = {
		std::string(20000, '(') + "%d==1" + std::string(20000, ')'),
		std::string(20000, '!') + "%d==1",
		std::string(1U << 20, '('),
	};
	for (const std::string &text : deep) {
		Tree t(text);
		EXPECT_EQ(t.rc, -1);
		EXPECT_EQ(t.err, "whenq-parser: memory exhausted\n");
	}
}

// Every byte from 1 to 255, alone and inside an expression, parses or fails
// with a message; nothing crashes or leaks.
TEST(WhenqParse, EveryByte)
{
	for (int b = 1; b < 256; b++) {
		const std::string one(1, (char)b);
		for (const std::string &text : {one, "%d==1&&" + one, "(" + one + ")", "%Y<'" + one}) {
			Tree t(text);
			if (t.rc == 0) {
				EXPECT_NE(t.t, nullptr);
			} else {
				EXPECT_EQ(t.t, nullptr);
			}
		}
	}
}

TEST(WhenqParse, MegabyteTexts)
{
	const size_t mb = 1U << 20;

	// one long word
	Tree w(std::string(mb, 'x'));
	ASSERT_EQ(w.rc, 0);
	EXPECT_EQ(kind(w.t), (uint32_t)WHENQ_KV);

	// an unterminated quote before a megabyte of words and breakers
	std::string q = "'";
	while (q.size() < mb) {
		q += "x||";
	}
	q += "x";
	Tree quote(q);
	ASSERT_EQ(quote.rc, 0);
	EXPECT_EQ(kind(quote.t), (uint32_t)WHENQ_OR);

	// a long chain: a tree as deep as it has operators
	std::string chain = "%d==1";
	while (chain.size() < mb) {
		chain += "||%d==2&&!%d==3";
	}
	Tree c(chain);
	ASSERT_EQ(c.rc, 0);
	EXPECT_EQ(kind(c.t), (uint32_t)WHENQ_OR);

	// the same chain with a syntax error at its end: the partial tree is
	// released
	Tree bad(chain + "&&");
	EXPECT_EQ(bad.rc, -1);
	EXPECT_EQ(bad.err, "whenq-parser: syntax error\n");
}

TEST(WhenqParse, OtherParserInSameProgram)
{
	EXPECT_EQ(yyparse(), 7);
	Tree t("%d==1");
	ASSERT_EQ(t.rc, 0);
	EXPECT_EQ(t.t->kv.value.i, 1);
}

} // namespace
