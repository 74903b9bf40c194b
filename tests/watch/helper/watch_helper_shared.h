/* The shared memory of the watch helper: a named file mapping that the test
   (or the measuring program) creates and names on the helper's command line.
   Plain C, so the helper and the C++ side read one layout. */
#ifndef KAVELIN_WATCH_HELPER_SHARED_H
#define KAVELIN_WATCH_HELPER_SHARED_H

#include <stdint.h>

typedef struct WatchHelperShared {
  volatile int64_t Counter;  /* counted up about once a millisecond by --count */
  volatile int64_t Stamp;    /* QueryPerformanceCounter at the last count */
  volatile int64_t Created;  /* QueryPerformanceCounter just before --spawn created its child */
  volatile int32_t ChildPid; /* the PID of the child --spawn created */
  volatile int32_t Go;       /* set by the test to release --await-go */
  volatile int64_t First;    /* QueryPerformanceCounter at the first count */
} WatchHelperShared;

#define WATCH_HELPER_EXE L"kavelin_watch_helper.exe"

#endif
