// The bytes that stand in for parentheses and brackets while a help text
// travels through m4 (inside quotes and argument lists): clopt writes them,
// the parser runtime turns them back.  The m4 templates that print the
// texts (manpage.m4, completion-common.m4) restore them from their m4 twin,
// m4-protect.m4, which names the same bytes in the same order.
#ifndef KALVO_CLOPT_M4_PROTECT_H
#define KALVO_CLOPT_M4_PROTECT_H

namespace clopt {

struct protected_byte {
	char plain;
	char code;
};

inline constexpr protected_byte protected_bytes[] = {
	{'(', '\x0e'},
	{')', '\x0f'},
	{'[', '\x02'},
	{']', '\x03'},
};

// C as it travels through m4.
constexpr char protect_byte(char c)
{
	for (const protected_byte &p : protected_bytes) {
		if (c == p.plain) {
			return p.code;
		}
	}
	return c;
}

// C as it was before protect_byte.
constexpr char unprotect_byte(char c)
{
	for (const protected_byte &p : protected_bytes) {
		if (c == p.code) {
			return p.plain;
		}
	}
	return c;
}

} // namespace clopt

#endif
