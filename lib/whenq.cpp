// whenq: copying, releasing, printing and rewriting date-expression trees,
// and the whenq program's work on its arguments.
//
// Trees can be as deep as they have nodes ("a||b||c||..." builds a chain
// down the left), so every walk keeps its own stack on the heap instead of
// recursing; only releasing needs no stack at all.
#include "whenq-internal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <kalvo/dt-io.h>
#include <kalvo/dt-locale.h>
#include <kalvo/dt-text.h>

namespace {

// A growable stack of trivially copyable items; push fails rather than
// throws when memory runs out.
template <class T>
class walk_stack {
public:
	walk_stack() = default;
	walk_stack(const walk_stack &) = delete;
	walk_stack &operator=(const walk_stack &) = delete;
	~walk_stack() { std::free(items_); }

	bool push(T item)
	{
		if (n_ == cap_) {
			size_t cap = cap_ != 0 ? 2 * cap_ : 64;
			auto *items = static_cast<T *>(std::realloc(items_, cap * sizeof(T)));
			if (items == nullptr) {
				return false;
			}
			items_ = items;
			cap_ = cap;
		}
		items_[n_++] = item;
		return true;
	}
	T pop() { return items_[--n_]; }
	T &top() { return items_[n_ - 1]; }
	bool empty() const { return n_ == 0; }

private:
	T *items_ = nullptr;
	size_t n_ = 0;
	size_t cap_ = 0;
};

uint32_t kind_of(whenq_t n)
{
	return WHENQ_KIND(n->kind);
}

bool op_node_p(whenq_t n)
{
	return kind_of(n) == WHENQ_AND || kind_of(n) == WHENQ_OR;
}

bool or_p(whenq_t n)
{
	return kind_of(n) == WHENQ_OR;
}

// Change N's kind, keeping its negation flag.
void set_kind(whenq_t n, uint32_t kind)
{
	n->kind = (n->kind & WHENQ_NEGA) | kind;
}

whenq_t new_node(uint32_t kind)
{
	auto n = static_cast<whenq_t>(std::calloc(1, sizeof(struct whenq_s)));
	if (n != nullptr) {
		n->kind = kind;
	}
	return n;
}

// Releases N and everything below it without a stack: a left operand that
// is itself an AND or OR node is rotated up until the left side is a leaf.
void free_tree(whenq_t n)
{
	while (n != nullptr) {
		if (!op_node_p(n)) {
			std::free(n);
			return;
		}
		whenq_t l = n->left;
		if (l != nullptr && op_node_p(l)) {
			n->left = l->right;
			l->right = n;
			n = l;
			continue;
		}
		whenq_t next = n->right;
		std::free(l);
		std::free(n);
		n = next;
	}
}

// One node copied without its operands.
whenq_t copy_node(whenq_t src)
{
	auto n = static_cast<whenq_t>(std::malloc(sizeof(*src)));
	if (n != nullptr) {
		std::memcpy(n, src, sizeof(*src));
		if (op_node_p(src)) {
			n->left = n->right = nullptr;
		}
	}
	return n;
}

// Deep copy of SRC, adding the number of nodes made to *MADE; null when
// memory runs out.
whenq_t copy_tree(whenq_t src, size_t *made)
{
	struct pair {
		whenq_t src;
		whenq_t dst;
	};
	walk_stack<pair> todo;
	whenq_t root = copy_node(src);
	size_t n = 1;

	if (root == nullptr) {
		return nullptr;
	}
	bool ok = !op_node_p(src) || todo.push({src, root});
	while (ok && !todo.empty()) {
		pair p = todo.pop();
		if ((p.dst->left = copy_node(p.src->left)) == nullptr ||
		    (p.dst->right = copy_node(p.src->right)) == nullptr) {
			ok = false;
			break;
		}
		n += 2;
		ok = (!op_node_p(p.src->left) || todo.push({p.src->left, p.dst->left})) &&
		     (!op_node_p(p.src->right) || todo.push({p.src->right, p.dst->right}));
	}
	if (!ok) {
		free_tree(root);
		return nullptr;
	}
	*made += n;
	return root;
}

// Allocation for one rewrite step of __dnf: the nodes a step needs are all
// made before the tree changes, so a failed step leaves the tree as it was.
struct dnf_budget {
	size_t made = 0;

	whenq_t copy(whenq_t src)
	{
		size_t n = 0;
		whenq_t c = made < WHENQ_DNF_MAX ? copy_tree(src, &n) : nullptr;
		if (c != nullptr && (made += n) > WHENQ_DNF_MAX) {
			free_tree(c);
			return nullptr;
		}
		return c;
	}
	whenq_t node(uint32_t kind)
	{
		if (made >= WHENQ_DNF_MAX) {
			return nullptr;
		}
		whenq_t n = new_node(kind);
		made += n != nullptr;
		return n;
	}
};

// Releases the nodes of a step that could not be completed.
template <size_t N>
bool all_made(whenq_t (&made)[N])
{
	bool ok = true;
	for (whenq_t n : made) {
		ok = ok && n != nullptr;
	}
	if (!ok) {
		for (whenq_t n : made) {
			free_tree(n);
		}
	}
	return ok;
}

// (a1 OR a2) AND (b1 OR b2) becomes
// (a1 AND b1) OR ((a1' AND b2) OR ((a2 AND b1') OR (a2' AND b2'))).
bool distribute_both(whenq_t n, dnf_budget &b)
{
	whenq_t l = n->left, r = n->right;
	whenq_t a1 = l->left, a2 = l->right, b1 = r->left, b2 = r->right;
	whenq_t made[] = {
		b.copy(a1), b.copy(b1), b.copy(a2), b.copy(b2),
		b.node(WHENQ_AND), b.node(WHENQ_OR), b.node(WHENQ_AND), b.node(WHENQ_AND),
	};
	if (!all_made(made)) {
		return false;
	}
	auto [a1c, b1c, a2c, b2c, and1, or2, and2, and3] = made;

	set_kind(n, WHENQ_OR);
	set_kind(l, WHENQ_AND);
	l->right = b1;
	and1->left = a1c, and1->right = b2;
	and2->left = a2, and2->right = b1c;
	and3->left = a2c, and3->right = b2c;
	or2->left = and2, or2->right = and3;
	r->left = and1;
	r->right = or2;
	return true;
}

// X AND (o1 OR o2), or (o1 OR o2) AND X, becomes (X AND o1) OR (X' AND o2).
bool distribute_one(whenq_t n, dnf_budget &b)
{
	whenq_t o = or_p(n->left) ? n->left : n->right;
	whenq_t x = o == n->left ? n->right : n->left;
	whenq_t made[] = {b.copy(x), b.node(WHENQ_AND)};
	if (!all_made(made)) {
		return false;
	}
	auto [xc, and1] = made;

	and1->left = x, and1->right = o->left;
	set_kind(o, WHENQ_AND);
	o->left = xc;
	set_kind(n, WHENQ_OR);
	n->left = and1;
	n->right = o;
	return true;
}

bool distribute(whenq_t n, dnf_budget &b)
{
	if (kind_of(n) != WHENQ_AND) {
		return true;
	}
	if (or_p(n->left) && or_p(n->right)) {
		return distribute_both(n, b);
	}
	if (or_p(n->left) || or_p(n->right)) {
		return distribute_one(n, b);
	}
	return true;
}

// (l1 OR l2) OR r becomes l1 OR (l2 OR r).
void reassociate(whenq_t n)
{
	if (!or_p(n) || !or_p(n->left)) {
		return;
	}
	whenq_t l = n->left;
	n->left = l->left;
	l->left = l->right;
	l->right = n->right;
	n->right = l;
}

void pr_name(const char *const *names, int32_t v, uint32_t last)
{
	if ((uint32_t)v <= last) {
		std::fputs(names[v], stdout);
	}
}

} // namespace

whenq_t whenq_copy(whenq_t node)
{
	size_t made = 0;
	return node != nullptr ? copy_tree(node, &made) : nullptr;
}

void free_whenq(whenq_t node)
{
	if (node == nullptr || !op_node_p(node)) {
		return;
	}
	free_tree(node->left);
	free_tree(node->right);
	node->left = node->right = nullptr;
}

int __denega(whenq_t node)
{
	walk_stack<whenq_t> todo;

	if (!todo.push(node)) {
		return -1;
	}
	while (!todo.empty()) {
		whenq_t n = todo.pop();
		if (n->kind & WHENQ_NEGA) {
			n->kind &= ~WHENQ_NEGA;
			switch (kind_of(n)) {
			case WHENQ_AND:
			case WHENQ_OR:
				n->kind = kind_of(n) == WHENQ_AND ? WHENQ_OR : WHENQ_AND;
				n->left->kind ^= WHENQ_NEGA;
				n->right->kind ^= WHENQ_NEGA;
				break;
			default:
				n->kv.op = n->kv.op == OP_NONE ? (uint32_t)OP_NE : n->kv.op ^ 7U;
				break;
			}
		}
		if (op_node_p(n) && !(todo.push(n->right) && todo.push(n->left))) {
			return -1;
		}
	}
	return 0;
}

int __dnf(whenq_t node)
{
	// stage 0: rewrite the node itself, 1: its left operand is done,
	// 2: both operands are done
	struct frame {
		whenq_t n;
		int stage;
	};
	walk_stack<frame> todo;
	dnf_budget budget;

	if (!op_node_p(node)) {
		return 0;
	}
	if (!todo.push({node, 0})) {
		return -1;
	}
	while (!todo.empty()) {
		frame &f = todo.top();
		whenq_t n = f.n;
		whenq_t next = nullptr;

		switch (f.stage) {
		case 0:
			if (!distribute(n, budget)) {
				return -1;
			}
			f.stage = 1;
			next = n->left;
			break;
		case 1:
			f.stage = 2;
			next = n->right;
			break;
		default:
			if (kind_of(n) == WHENQ_AND && (or_p(n->left) || or_p(n->right))) {
				// an operand became an OR on its way to normal form:
				// distribute over it as well
				f.stage = 0;
				continue;
			}
			reassociate(n);
			todo.pop();
			continue;
		}
		if (op_node_p(next) && !todo.push({next, 0})) {
			return -1;
		}
	}
	return 0;
}

void __pr_val(whenq_kv_t kv)
{
	static const char *const field[] = {
		"", "", "", "%Y ", "%b ", "%a ", "%d ", "%D ", "%c ", "%C ", "", "%a ", "%b ",
	};
	static const char *const op[] = {"== ", "== ", "< ", "<= ", "> ", ">= ", "!= ", "== "};
	const unsigned kind = dt_spec_kind(kv.spec);

	if (kind < sizeof(field) / sizeof(*field)) {
		std::fputs(field[kind], stdout);
	}
	std::fputs(op[kv.op & 7U], stdout);
	switch (kind) {
	case WHENQ_SPEC_DATETIME: {
		char buf[32];
		size_t n = dt_strfdt(buf, sizeof(buf), nullptr, kv.value.dt);
		std::fwrite(buf, 1, n, stdout);
		break;
	}
	case DT_SPEC_YEAR:
		std::printf("%04d", kv.value.i);
		break;
	case DT_SPEC_MON:
	case DT_SPEC_MON_NAME:
		pr_name(kvt_abbr_mon, kv.value.i, 12U);
		break;
	case DT_SPEC_WDAY:
	case DT_SPEC_WDAY_NAME:
		pr_name(kvt_abbr_wday, kv.value.i, 7U);
		break;
	case DT_SPEC_MDAY:
	case DT_SPEC_CNT_WDAY:
	case DT_SPEC_CNT_WEEK:
		std::printf("%02d", kv.value.i);
		break;
	case DT_SPEC_YDAY:
		std::printf("%03d", kv.value.i);
		break;
	default:
		break;
	}
}

int __pr(whenq_t node, size_t indent)
{
	struct line {
		whenq_t n;
		size_t indent;
	};
	walk_stack<line> todo;

	if (!todo.push({node, indent})) {
		return -1;
	}
	while (!todo.empty()) {
		line l = todo.pop();
		bool ok = true;
		const bool nega = (l.n->kind & WHENQ_NEGA) != 0;

		std::printf("%*s", (int)l.indent, "");
		if (op_node_p(l.n)) {
			static const char *const names[2][2] = {{"AND", "NAND"}, {"OR", "NOR"}};
			std::puts(names[or_p(l.n)][nega]);
			ok = todo.push({l.n->right, l.indent + 2}) && todo.push({l.n->left, l.indent + 2});
		} else {
			std::fputs(nega ? "!(" : "", stdout);
			__pr_val(l.n->kv);
			std::puts(nega ? ")" : "");
		}
		if (!ok) {
			return -1;
		}
	}
	return 0;
}

int __pr_infix(whenq_t node)
{
	// a node to print, or (with a null node) the joiner after a left operand
	struct item {
		whenq_t n;
		const char *joiner;
	};
	walk_stack<item> todo;

	if (!todo.push({node, nullptr})) {
		return -1;
	}
	while (!todo.empty()) {
		item it = todo.pop();
		bool ok = true;
		if (it.n == nullptr) {
			std::fputs(it.joiner, stdout);
		} else if (op_node_p(it.n)) {
			const char *joiner = or_p(it.n) ? " || " : " && ";
			ok = todo.push({it.n->right, nullptr}) && todo.push({nullptr, joiner}) &&
			     todo.push({it.n->left, nullptr});
		} else {
			__pr_val(it.n->kv);
		}
		if (!ok) {
			return -1;
		}
	}
	return 0;
}

namespace {

// The three prints of one parsed tree with the rewrite between them; null,
// or what stopped them.
const char *show(whenq_t tree)
{
	if (__pr(tree, 0) < 0) {
		return "out of memory";
	}
	std::putchar('\n');
	if (__denega(tree) < 0) {
		return "out of memory";
	}
	if (__dnf(tree) < 0) {
		return "normal form too large";
	}
	if (__pr(tree, 0) < 0) {
		return "out of memory";
	}
	std::putchar('\n');
	if (__pr_infix(tree) < 0) {
		return "out of memory";
	}
	std::putchar('\n');
	return nullptr;
}

} // namespace

int whenq_main(int argc, char *argv[])
{
	int status = 0;

	for (int i = 1; i < argc; i++) {
		whenq_t tree = nullptr;

		// an expression that does not parse has had its message
		if (whenq_parse(&tree, argv[i], std::strlen(argv[i])) < 0) {
			status = 1;
			continue;
		}
		if (const char *why = show(tree); why != nullptr) {
			std::fflush(stdout);
			error("%s", why);
			status = 1;
		}
		free_whenq(tree);
		std::free(tree);
	}
	return status;
}
