#pragma once
// What a harness does when a property it checks does not hold: say which,
// and abort, so libFuzzer keeps the input as a crash.

#include <cstdio>
#include <cstdlib>

#define KAVELIN_FUZZ_CHECK(condition)                                                    \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (false)
