// The date-expression scanner: token codes, longest match and rule order,
// in-place values, and every byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" {
#include "whenq-parse.h"
#define YYSTYPE WHENQ_YYSTYPE
#include "whenq-scan.h"
}

namespace {

struct Tok {
	int code;
	std::string text;	// the value, for the tokens that carry one

	bool operator==(const Tok &o) const { return code == o.code && text == o.text; }
};

std::ostream &operator<<(std::ostream &os, const Tok &t)
{
	os << t.code;
	if (!t.text.empty()) {
		os << " \"" << t.text << '"';
	}
	return os;
}

bool carries_text(int code)
{
	return code == TOK_SPEC || code == TOK_STRING || code == TOK_WORD || code == TOK_INT;
}

// Every token of the LEN bytes at TEXT, scanned over a private copy with
// two NUL bytes behind it, each value copied before the next token is read.
std::vector<Tok> scan(const char *text, size_t len)
{
	std::vector<char> buf(text, text + len);
	buf.push_back('\0');
	buf.push_back('\0');
	yyscan_t scanner;
	EXPECT_EQ(whenq_yylex_init(&scanner), 0);
	YY_BUFFER_STATE b = whenq_yy_scan_buffer(buf.data(), buf.size(), scanner);
	EXPECT_NE(b, nullptr);

	std::vector<Tok> toks;
	WHENQ_YYSTYPE val;
	for (int code; (code = whenq_yylex(&val, scanner)) != 0;) {
		toks.push_back({code, carries_text(code) ? std::string(val.text) : std::string()});
	}
	whenq_yy_delete_buffer(b, scanner);
	whenq_yylex_destroy(scanner);
	return toks;
}

std::vector<Tok> scan(const std::string &s)
{
	return scan(s.data(), s.size());
}

struct ScanCase {
	const char *text;
	std::vector<Tok> want;
};

const Tok EQ{TOK_EQ, ""}, NE{TOK_NE, ""}, LT{TOK_LT, ""}, LE{TOK_LE, ""}, GT{TOK_GT, ""},
	GE{TOK_GE, ""}, OR{TOK_OR, ""}, AND{TOK_AND, ""}, NOT{TOK_NOT, ""}, LP{TOK_LPAREN, ""},
	RP{TOK_RPAREN, ""};

Tok spec(const char *s) { return {TOK_SPEC, s}; }
Tok str(const char *s) { return {TOK_STRING, s}; }
Tok word(const char *s) { return {TOK_WORD, s}; }
Tok num(const char *s) { return {TOK_INT, s}; }

TEST(WhenqScan, TokenCodes)
{
	EXPECT_EQ(TOK_EQ, 258);
	EXPECT_EQ(TOK_NE, 259);
	EXPECT_EQ(TOK_LT, 260);
	EXPECT_EQ(TOK_LE, 261);
	EXPECT_EQ(TOK_GT, 262);
	EXPECT_EQ(TOK_GE, 263);
	EXPECT_EQ(TOK_SPEC, 264);
	EXPECT_EQ(TOK_STRING, 265);
	EXPECT_EQ(TOK_WORD, 266);
	EXPECT_EQ(TOK_INT, 267);
	EXPECT_EQ(TOK_OR, 268);
	EXPECT_EQ(TOK_AND, 269);
	EXPECT_EQ(TOK_NOT, 270);
	EXPECT_EQ(TOK_LPAREN, 271);
	EXPECT_EQ(TOK_RPAREN, 272);
}

TEST(WhenqScan, LongestMatchThenRuleOrder)
{
	const ScanCase cases[] = {
		// operators
		{"== = != < <= > >= || && ! ( )", {EQ, EQ, NE, LT, LE, GT, GE, OR, AND, NOT, LP, RP}},
		{"===", {EQ, EQ}},
		{"!==", {NE, EQ}},
		{"<<=>>=", {LT, LE, GT, GE}},
		{"|||", {OR}},
		{"==x", {EQ, word("x")}},
		{"=x", {EQ, word("x")}},
		// specifiers, numbers and words
		{"%Y<2012", {spec("%Y"), LT, num("2012")}},
		{"%Y < 2012", {word("%Y "), LT, num("2012")}},
		{"%Y< 2012", {spec("%Y"), LT, num("2012")}},
		{"%Y_x<3", {spec("%Y_x"), LT, num("3")}},
		{"%5", {word("%5")}},
		{"%Y5", {word("%Y5")}},
		{"%", {spec("%")}},
		{"%%", {word("%%")}},
		{"2012-03-01 && 2013", {word("2012-03-01 "), AND, num("2013")}},
		{"2012 &&", {word("2012 "), AND}},
		{"12ab", {word("12ab")}},
		{"2012)", {num("2012"), RP}},
		{"a & b", {word("a "), word("b")}},
		{"a | b", {word("a "), word("b")}},
		{"a b\tc", {word("a b\tc")}},
		// white space: only newline, vertical tab, form feed and blank
		{" \n\v\f x", {word("x")}},
		{"\tx", {word("\tx")}},
		{"x\n\ny", {word("x"), word("y")}},
		// quoted strings
		{"'Mar')", {str("Mar"), RP}},
		{"'Mar' )", {word("'Mar' "), RP}},
		{"\"Mar\"", {str("Mar")}},
		{"'a\"b'", {str("a\"b")}},
		{"\"a'b\"", {str("a'b")}},
		{"''", {str("")}},
		{"'a\\'b'", {str("a\\'b")}},
		{"'a\\\\'", {str("a\\\\")}},
		{"'a<b'x", {str("a<b"), word("x")}},
		{"'a<b", {word("'a"), LT, word("b")}},
		{"'a\nb'", {str("a\nb")}},
		{"'a\\\nb'", {word("'a\\"), word("b'")}},
		{"'abc", {word("'abc")}},
		// the end
		{"", {}},
		{"&", {}},
		{"|", {}},
	};
	for (const ScanCase &c : cases) {
		EXPECT_EQ(scan(c.text), c.want) << "text \"" << c.text << '"';
	}
}

// Every byte from 1 to 255 starts a token or is skipped: alone and between
// two words.
TEST(WhenqScan, EveryByte)
{
	const std::string breakers = "\n\v\f!&()<=>|";
	for (int b = 1; b < 256; b++) {
		const std::string one(1, (char)b);
		std::vector<Tok> toks = scan(one);
		const bool skipped = b == '\n' || b == '\v' || b == '\f' || b == ' ' || b == '&' || b == '|';
		if (skipped) {
			EXPECT_TRUE(toks.empty()) << "byte " << b;
			continue;
		}
		ASSERT_EQ(toks.size(), 1U) << "byte " << b;
		if (breakers.find((char)b) != std::string::npos) {
			EXPECT_FALSE(carries_text(toks[0].code)) << "byte " << b;
		} else if (b >= '0' && b <= '9') {
			EXPECT_EQ(toks[0], num(one.c_str()));
		} else if (b == '%') {
			EXPECT_EQ(toks[0], spec("%"));
		} else {
			EXPECT_EQ(toks[0], word(one.c_str())) << "byte " << b;
		}

		// a word byte joins the words around it; a breaker splits them
		std::vector<Tok> mid = scan("x" + one + "y");
		if (breakers.find((char)b) == std::string::npos) {
			EXPECT_EQ(mid, (std::vector<Tok>{word(("x" + one + "y").c_str())})) << "byte " << b;
		} else {
			EXPECT_EQ(mid.front(), word("x")) << "byte " << b;
			EXPECT_EQ(mid.back(), word("y")) << "byte " << b;
		}
	}
}

// A NUL inside the text (possible through the length) is a word byte, not
// the end.
TEST(WhenqScan, NulInsideText)
{
	std::vector<Tok> toks = scan("a\0b<1", 5);
	ASSERT_EQ(toks.size(), 3U);
	EXPECT_EQ(toks[0].code, TOK_WORD);
	EXPECT_EQ(toks[1], LT);
	EXPECT_EQ(toks[2], num("1"));
}

// A megabyte of quotes, backslashes and breakers scans to its end.
TEST(WhenqScan, MegabyteTexts)
{
	const size_t mb = 1U << 20;
	std::string quotes;
	while (quotes.size() < mb) {
		quotes += "'\\'<\"\\\"(";
	}
	std::vector<Tok> toks = scan(quotes);
	EXPECT_FALSE(toks.empty());

	std::string w(mb, 'x');
	w[0] = '\'';
	toks = scan(w);
	ASSERT_EQ(toks.size(), 1U);
	EXPECT_EQ(toks[0], word(w.c_str()));
}

} // namespace
