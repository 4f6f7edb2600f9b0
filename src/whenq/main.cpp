#include <cstdio>

int main()
{
	std::fputs("whenq: not implemented yet\n", stderr);
	return 1;
}
