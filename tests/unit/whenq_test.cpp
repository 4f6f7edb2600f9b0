// Date-expression trees: copying and releasing, negation push-down, the
// disjunctive normal form and the prints.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <unordered_set>
#include <string>
#include <utility>
#include <vector>

#include "whenq-internal.h"

const char *prog = "whenq";

namespace {

struct Tree {
	whenq_t t = nullptr;

	explicit Tree(const std::string &text)
	{
		EXPECT_EQ(whenq_parse(&t, text.data(), text.size()), 0) << text;
	}
	explicit Tree(whenq_t copy) : t(copy) {}
	~Tree() { release(t); }
	Tree(const Tree &) = delete;
	Tree &operator=(const Tree &) = delete;

	static void release(whenq_t t)
	{
		free_whenq(t);
		std::free(t);
	}
};

uint32_t kind(whenq_t n)
{
	return WHENQ_KIND(n->kind);
}

bool op_node(whenq_t n)
{
	return kind(n) == WHENQ_AND || kind(n) == WHENQ_OR;
}

// Leaves "%d==N" show as the letter N ('a' for 1), "%d!=N" as "-" and the
// letter, other operators as the letter and the operator code; "!" marks a
// negated node.
std::string shape(whenq_t n)
{
	std::string neg = (n->kind & WHENQ_NEGA) ? "!" : "";
	if (op_node(n)) {
		return neg + (kind(n) == WHENQ_AND ? "AND(" : "OR(") + shape(n->left) + "," + shape(n->right) + ")";
	}
	std::string letter(1, (char)('a' + n->kv.value.i - 1));
	switch (n->kv.op) {
	case OP_EQ:
		return neg + letter;
	case OP_NE:
		return neg + "-" + letter;
	default:
		return neg + letter + std::to_string(n->kv.op);
	}
}

// Every node of the tree, each once; false when a node is reached twice.
bool collect(whenq_t root, std::vector<whenq_t> *nodes)
{
	std::unordered_set<whenq_t> seen;
	std::vector<whenq_t> todo{root};
	while (!todo.empty()) {
		whenq_t n = todo.back();
		todo.pop_back();
		if (!seen.insert(n).second) {
			return false;
		}
		nodes->push_back(n);
		if (op_node(n)) {
			todo.push_back(n->left);
			todo.push_back(n->right);
		}
	}
	return true;
}

// Disjunctive normal form: no OR below an AND, no negation flag anywhere,
// every node with one parent.
::testing::AssertionResult in_dnf(whenq_t root)
{
	std::vector<whenq_t> nodes;
	if (!collect(root, &nodes)) {
		return ::testing::AssertionFailure() << "a node is shared";
	}
	for (whenq_t n : nodes) {
		if (n->kind & WHENQ_NEGA) {
			return ::testing::AssertionFailure() << "a negated node is left";
		}
		if (kind(n) == WHENQ_AND && (kind(n->left) == WHENQ_OR || kind(n->right) == WHENQ_OR)) {
			return ::testing::AssertionFailure() << "an OR below an AND";
		}
	}
	return ::testing::AssertionSuccess();
}

// A comparison "%d OP V" is the atom (V, operator pair) or its negation:
// EQ (and no operator) against NE, LT against GE, LE against GT.
int atom_of(const whenq_kv_t &kv, bool *negative)
{
	static const int pair[] = {0, 0, 1, 2, 2, 1, 0};
	static const bool neg[] = {false, false, false, false, true, true, true};
	*negative = neg[kv.op];
	return kv.value.i * 3 + pair[kv.op];
}

// The truth of the tree when atom I has the truth of bit I of ASSIGNMENT
// (walked without recursion: rewritten trees are deep).
bool eval(whenq_t root, uint64_t assignment)
{
	std::vector<std::pair<whenq_t, bool>> todo{{root, false}};
	std::vector<bool> vals;
	while (!todo.empty()) {
		auto [n, operands_done] = todo.back();
		todo.pop_back();
		const bool nega = (n->kind & WHENQ_NEGA) != 0;
		if (!op_node(n)) {
			bool negative;
			int atom = atom_of(n->kv, &negative);
			const bool truth = ((assignment >> atom) & 1U) != 0;
			vals.push_back((truth != negative) != nega);
		} else if (!operands_done) {
			todo.push_back({n, true});
			todo.push_back({n->right, false});
			todo.push_back({n->left, false});
		} else {
			bool r = vals.back();
			vals.pop_back();
			bool l = vals.back();
			vals.pop_back();
			vals.push_back((kind(n) == WHENQ_AND ? (l && r) : (l || r)) != nega);
		}
	}
	return vals.back();
}

std::string captured_stdout()
{
	std::fflush(stdout);
	return testing::internal::GetCapturedStdout();
}

TEST(Whenq, CopyIsDeep)
{
	Tree t("!(%d==1&&%d<2)||%d!=3&&2012-03-01");
	Tree c(whenq_copy(t.t));
	ASSERT_NE(c.t, nullptr);
	EXPECT_EQ(shape(c.t), shape(t.t));

	std::vector<whenq_t> a, b;
	ASSERT_TRUE(collect(t.t, &a));
	ASSERT_TRUE(collect(c.t, &b));
	ASSERT_EQ(a.size(), b.size());
	std::set<whenq_t> orig(a.begin(), a.end());
	for (size_t i = 0; i < a.size(); i++) {
		EXPECT_EQ(orig.count(b[i]), 0U);
		EXPECT_EQ(a[i]->kind, b[i]->kind);
		if (!op_node(a[i])) {
			EXPECT_EQ(std::memcmp(&a[i]->kv, &b[i]->kv, sizeof(whenq_kv_t)), 0);
		}
	}
	EXPECT_EQ(whenq_copy(nullptr), nullptr);
	free_whenq(nullptr);
}

TEST(Whenq, NegationPushDown)
{
	struct Case {
		const char *text;
		const char *shape;
	} cases[] = {
		{"!(%d==1||%d==2)", "AND(-a,-b)"},
		{"!(%d==1&&%d!=2)", "OR(-a,b)"},
		{"!(%d<1||%d<=2||%d>3||%d>=4)", "AND(AND(AND(a5,b4),c3),d2)"},
		{"!(!%d==1&&!(%d==2||%d==3))", "OR(a,OR(b,c))"},
		{"!!%d==1", "a"},
		{"%d==1&&%d==2", "AND(a,b)"},
	};
	for (const Case &c : cases) {
		Tree t(c.text);
		ASSERT_EQ(__denega(t.t), 0);
		EXPECT_EQ(shape(t.t), c.shape) << c.text;
	}

	// no operator written means equality: its negation is "!="
	Tree d("!2012-03-01");
	EXPECT_EQ(d.t->kv.op, (uint32_t)OP_NONE);
	ASSERT_EQ(__denega(d.t), 0);
	EXPECT_EQ(d.t->kind, (uint32_t)WHENQ_KV);
	EXPECT_EQ(d.t->kv.op, (uint32_t)OP_NE);
}

TEST(Whenq, NormalFormShapes)
{
	struct Case {
		const char *text;
		const char *shape;
	} cases[] = {
		{"%d==1", "a"},
		{"%d==1&&%d==2", "AND(a,b)"},
		{"%d==1||%d==2&&%d==3", "OR(a,AND(b,c))"},
		{"(%d==1||%d==2)&&(%d==3||%d==4)", "OR(AND(a,c),OR(AND(a,d),OR(AND(b,c),AND(b,d))))"},
		{"%d==1&&(%d==2||%d==3)", "OR(AND(a,b),AND(a,c))"},
		{"(%d==2||%d==3)&&%d==1", "OR(AND(a,b),AND(a,c))"},
		{"((%d==1||%d==2)||%d==3)||%d==4", "OR(a,OR(OR(b,c),d))"},
		// the inner AND becomes an OR, so the outer AND distributes too
		{"(%d==1&&(%d==2||%d==3))&&%d==4", "OR(AND(d,AND(a,b)),AND(d,AND(a,c)))"},
		{"!(%d==1&&%d==2)&&%d==3", "OR(AND(c,-a),AND(c,-b))"},
		{"(%d==1||%d==2)&&((%d==3||%d==4)&&%d==5)",
		 "OR(AND(a,AND(e,c)),OR(AND(a,AND(e,d)),OR(AND(b,AND(e,c)),AND(b,AND(e,d)))))"},
	};
	for (const Case &c : cases) {
		Tree t(c.text);
		ASSERT_EQ(__denega(t.t), 0);
		ASSERT_EQ(__dnf(t.t), 0);
		EXPECT_EQ(shape(t.t), c.shape) << c.text;
		EXPECT_TRUE(in_dnf(t.t)) << c.text;
	}
}

// Random expressions over a few comparisons: the rewritten tree is in
// normal form and has the truth of the parsed tree under every assignment.
TEST(Whenq, RewriteKeepsTruth)
{
	std::mt19937 rng(20120301);
	const char *const ops[] = {"==", "=", "!=", "<", "<=", ">", ">="};
	auto pick = [&rng](unsigned n) { return (unsigned)(rng() % n); };
	auto gen = [&](auto &self, std::string &out, int depth) -> void {
		if (depth == 0 || pick(4) == 0) {
			out.append("%d").append(ops[pick(7)]).append(std::to_string(1 + pick(3)));
			return;
		}
		auto operand = [&](bool parens) {
			out.append(parens ? "(" : "");
			self(self, out, depth - 1);
			out.append(parens ? ")" : "");
		};
		switch (pick(4)) {
		case 0:
			out.append("!");
			operand(pick(2));
			break;
		case 1:
			operand(true);
			break;
		default:
			operand(pick(2));
			out.append(pick(2) ? "&&" : "||");
			operand(pick(2));
			break;
		}
	};
	const uint64_t assignments = 1U << 12;	// atoms: values 1-3, three pairs

	for (int i = 0; i < 400; i++) {
		std::string text;
		gen(gen, text, 4);
		Tree parsed(text);
		ASSERT_NE(parsed.t, nullptr);
		Tree rewritten(whenq_copy(parsed.t));
		ASSERT_NE(rewritten.t, nullptr);
		ASSERT_EQ(__denega(rewritten.t), 0) << text;
		ASSERT_EQ(__dnf(rewritten.t), 0) << text;
		ASSERT_TRUE(in_dnf(rewritten.t)) << text;
		for (uint64_t a = 0; a < assignments; a += 8) {	// atom 0-2 never occur
			ASSERT_EQ(eval(rewritten.t, a), eval(parsed.t, a)) << text << " assignment " << a;
		}
	}
}

// A normal form beyond the node budget stops the rewrite; the tree is left
// whole and with its truth.
TEST(Whenq, NormalFormTooLarge)
{
	std::string text = "(%d==1||%d!=1)";
	for (int i = 2; i <= 20; i++) {
		text += "&&(%d==" + std::to_string(i) + "||%d<" + std::to_string(i) + ")";
	}
	Tree parsed(text);
	Tree t(whenq_copy(parsed.t));
	ASSERT_EQ(__denega(t.t), 0);
	EXPECT_EQ(__dnf(t.t), -1);

	std::vector<whenq_t> nodes;
	ASSERT_TRUE(collect(t.t, &nodes));
	std::mt19937_64 rng(7);
	for (int i = 0; i < 4; i++) {
		uint64_t a = rng();
		EXPECT_EQ(eval(t.t, a), eval(parsed.t, a));
	}
}

// Long chains make trees as deep as they are large: every walk copes.
TEST(Whenq, DeepTrees)
{
	std::string chain = "%d==1";
	while (chain.size() < (1U << 20)) {
		chain += "||!(%d==2&&%d<3)";
	}
	Tree t(chain);
	Tree c(whenq_copy(t.t));
	ASSERT_NE(c.t, nullptr);
	ASSERT_EQ(__denega(c.t), 0);
	ASSERT_EQ(__dnf(c.t), 0);
	EXPECT_TRUE(in_dnf(c.t));
	EXPECT_EQ(eval(c.t, 0), eval(t.t, 0));
	EXPECT_EQ(eval(c.t, ~0ULL), eval(t.t, ~0ULL));

	testing::internal::CaptureStdout();
	EXPECT_EQ(__pr_infix(c.t), 0);
	std::string out = captured_stdout();
	EXPECT_EQ(out.compare(0, 33, "%d == 01 || %d != 02 || %d >= 03 "), 0);
}

TEST(Whenq, ComparisonPrint)
{
	struct Case {
		const char *text;
		const char *printed;
	} cases[] = {
		{"%Y<2012", "%Y < 2012"},
		{"%Y>=12", "%Y >= 0012"},
		{"%m==3", "%b == Mar"},
		{"%m<=13", "%b <= "},
		{"%b!='Dec'", "%b != Dec"},
		{"%b=='Foo'", "%b == "},
		{"%m=='x'", "%b == Mir"},
		{"%u>1", "%a > Mon"},
		{"%A=='sunday'", "%a == Sun"},
		{"%d==1", "%d == 01"},
		{"%j==5", "%D == 005"},
		{"%c==2", "%c == 02"},
		{"%C==12", "%C == 12"},
		{"%H=='12'", "== "},
		{"=='x'", "== "},
		{"2012-03-01", "== 2012-03-01"},
		{">2012-03-01T10:11:12", "> 2012-03-01T10:11:12"},
		{"<=bogus", "<= "},
	};
	for (const Case &c : cases) {
		Tree t(c.text);
		ASSERT_NE(t.t, nullptr) << c.text;
		testing::internal::CaptureStdout();
		__pr_val(t.t->kv);
		EXPECT_EQ(captured_stdout(), c.printed) << c.text;
	}
}

TEST(Whenq, TreePrints)
{
	Tree t("!(%Y<2012&&%m>3)||!%d==1");
	testing::internal::CaptureStdout();
	EXPECT_EQ(__pr(t.t, 0), 0);
	EXPECT_EQ(captured_stdout(), "OR\n  NAND\n    %Y < 2012\n    %b > Mar\n  !(%d == 01)\n");

	testing::internal::CaptureStdout();
	EXPECT_EQ(__pr(t.t->left, 3), 0);
	EXPECT_EQ(captured_stdout(), "   NAND\n     %Y < 2012\n     %b > Mar\n");

	testing::internal::CaptureStdout();
	EXPECT_EQ(__pr_infix(t.t), 0);
	EXPECT_EQ(captured_stdout(), "%Y < 2012 && %b > Mar || %d == 01");
}

// The program's work: a failing argument prints its message only and sets
// the status; the arguments after it still run.
TEST(Whenq, MainReportsFailures)
{
	std::string deep = std::string(20000, '(') + "%d==1";
	std::string large = "(%d==1||%d!=1)";
	for (int i = 2; i <= 20; i++) {
		large += "&&(%d==" + std::to_string(i) + "||%d<" + std::to_string(i) + ")";
	}
	std::string word(1U << 20, 'x');
	std::string ok = "%d==2";
	char name[] = "whenq";
	struct Case {
		std::string *arg;
		int rc;
		const char *err;
	} cases[] = {
		{&deep, 1, "whenq-parser: memory exhausted\n"},
		{&large, 1, "whenq: normal form too large\n"},
		{&word, 0, ""},
	};
	for (const Case &c : cases) {
		char *argv[] = {name, c.arg->data(), ok.data(), nullptr};
		testing::internal::CaptureStderr();
		testing::internal::CaptureStdout();
		int rc = whenq_main(3, argv);
		std::string out = captured_stdout();
		EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err);
		EXPECT_EQ(rc, c.rc);
		const std::string last = "%d == 02\n\n%d == 02\n\n%d == 02\n";
		ASSERT_GE(out.size(), last.size());
		EXPECT_EQ(out.substr(out.size() - last.size()), last);
	}
}

} // namespace
