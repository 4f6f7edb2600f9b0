// How thinly the exhaustive sweeps of the unit tests walk their ranges:
// every N-th case, N from the environment's KALVO_TEST_SWEEP (every case
// when it is not set). The Arm run under qemu, where a case costs many
// times what it costs natively, sets it.
#ifndef KALVO_TESTS_SWEEP_H
#define KALVO_TESTS_SWEEP_H

#include <cstdlib>

inline int sweep_step()
{
	const char *s = std::getenv("KALVO_TEST_SWEEP");
	const long n = s != nullptr ? std::strtol(s, nullptr, 10) : 1;
	return n >= 1 && n <= 1000 ? static_cast<int>(n) : 1;
}

#endif
