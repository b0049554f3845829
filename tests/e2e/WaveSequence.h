#pragma once
// The part the sound players share: wave_player NAME [PAUSE_MS] [NAME [PAUSE_MS]] ...
// Each sound starts PAUSE_MS (default 0) after the one before it, cutting it off if it
// still plays. Exit codes: 0 all started, 3 the silent abort (no output device or no
// such sound), 4 a sound that did not start.

#include <cctype>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "WWave.h"

// Plays the sounds the arguments name from the program's WAVE resources through `wave`,
// `pause` letting the time between them pass as the platform's player needs it to.
inline int PlayWaveSequence(int argc, char** argv, TWave& wave, const std::function<void(int)>& pause) {
  wave.SetWhereWave(wwInExe);
  wave.SetResourceType("WAVE");
  wave.SetOptions({woNoDefault});  // asynchronous: a new sound cuts the one playing

  const auto start = std::chrono::steady_clock::now();
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    const int milliseconds = i + 1 < argc && std::isdigit(static_cast<unsigned char>(argv[i + 1][0]))
                                 ? std::stoi(argv[++i])
                                 : 0;
    wave.SetWaveName(name);
    try {
      const auto at = std::chrono::duration_cast<std::chrono::milliseconds>(
          std::chrono::steady_clock::now() - start);
      if (!wave.Play()) {
        std::printf("%s did not start\n", name.c_str());
        return 4;
      }
      std::printf("%s started at %lld ms\n", name.c_str(), static_cast<long long>(at.count()));
      std::fflush(stdout);
    } catch (const EAbort&) {
      std::printf("%s: abort\n", name.c_str());
      return 3;
    }
    if (milliseconds > 0) pause(milliseconds);
  }
  return 0;
}
