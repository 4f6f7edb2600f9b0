#include <cstdio>

int main()
{
	std::fputs("tzdump: not implemented yet\n", stderr);
	return 1;
}
