// Plays the program's sounds through TWave as the game window does, for the real-sound
// end-to-end test: wave_player NAME [PAUSE_MS] [NAME [PAUSE_MS]] ...
// Each sound starts PAUSE_MS (default 0) after the one before it, cutting it off if it
// still plays; after the last the program waits until it has been heard.
// Exit codes: 0 all started, 3 the silent abort (no output device or no such sound),
// 4 a sound that did not start, 2 usage.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cctype>
#include <cstdio>
#include <string>

#include "WWave.h"
#include "sound/QtSoundOutput.h"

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
  wave.SetWhereWave(wwInExe);
  wave.SetResourceType("WAVE");
  wave.SetOptions({woNoDefault});

  QElapsedTimer clock;
  clock.start();
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    const int pause = i + 1 < argc && std::isdigit(static_cast<unsigned char>(argv[i + 1][0]))
                          ? std::stoi(argv[++i])
                          : 0;
    wave.SetWaveName(name);
    try {
      const qint64 at = clock.elapsed();
      if (!wave.Play()) {
        std::printf("%s did not start\n", name.c_str());
        return 4;
      }
      std::printf("%s started at %lld ms\n", name.c_str(), static_cast<long long>(at));
      std::fflush(stdout);
    } catch (const EAbort&) {
      std::printf("%s: abort\n", name.c_str());
      return 3;
    }
    if (pause > 0) Wait(pause);
  }

  for (int waited = 0; output.IsPlaying() && waited < 10000; waited += 10) Wait(10);
  std::printf("done at %lld ms, sinks made: %d\n", static_cast<long long>(clock.elapsed()),
              output.SinksMade());
  return output.IsPlaying() ? 4 : 0;
}
