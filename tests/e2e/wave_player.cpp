// Plays the program's sounds through TWave as the game window does, for the real-sound
// end-to-end test (WaveSequence.h says how). After the last sound the program waits
// until it has been heard, and says how many audio sinks it made.
// Exit codes: those of WaveSequence.h; 4 also for sounds still playing after 10 s,
// 2 usage.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>

#include "WaveSequence.h"
#include "qt/sound/QtSoundOutput.h"

namespace {

void Wait(int milliseconds) {
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: wave_player NAME [PAUSE_MS] ...\n");
    return 2;
  }

  QtSoundOutput output;
  TWave wave(&output);
  QElapsedTimer clock;
  clock.start();
  if (const int code = PlayWaveSequence(argc, argv, wave, Wait); code != 0) return code;

  for (int waited = 0; output.IsPlaying() && waited < 10000; waited += 10) Wait(10);
  std::printf("done at %lld ms, sinks made: %d\n", static_cast<long long>(clock.elapsed()),
              output.SinksMade());
  return output.IsPlaying() ? 4 : 0;
}
