// Preloaded into the program while the screenshots are made: the wall clock that seeds
// the shuffle stands still, so every puzzle starts from the same draws and the pictures
// come out the same on every run. Qt's timers read the monotonic clock and still run.
//   c++ -shared -fPIC -O2 -o fixed_clock.so fixed_clock.cpp
#include <chrono>

namespace std::chrono::inline _V2 {

system_clock::time_point system_clock::now() noexcept {
  return time_point(duration(std::chrono::seconds(1'800'000'000)));
}

}  // namespace std::chrono::inline _V2
