// Preloaded into the program (LD_PRELOAD) to make its shuffles known in advance: the
// time of day stands still, so every reseed from it gives the same draws. Timers run on
// the monotonic clock, which goes on as ever (asked of the kernel itself).

#define _GNU_SOURCE
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

int clock_gettime(clockid_t clock, struct timespec* now) {
  if (clock == CLOCK_REALTIME || clock == CLOCK_REALTIME_COARSE) {
    now->tv_sec = 1797811200;  // 2026-12-21 00:00:00 UTC
    now->tv_nsec = 123456789;
    return 0;
  }
  return (int)syscall(SYS_clock_gettime, clock, now);
}
