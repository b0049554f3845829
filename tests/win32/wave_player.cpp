// Plays the program's sounds through TWave and the system's sound call, for the sound
// test under Wine: wave_player NAME [PAUSE_MS] [NAME [PAUSE_MS]] ...
// Each sound starts PAUSE_MS (default 0) after the one before it, cutting it off if it
// still plays; the pause after the last name is how long the program stays to let it
// be heard (the sound call plays on only while the process lives).
// Exit codes: 0 all started, 3 the silent abort (no output device or no such sound),
// 4 a sound that did not start, 2 usage.

#include <windows.h>

#include <cctype>
#include <cstdio>
#include <string>

#include "WWave.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: wave_player NAME [PAUSE_MS] ...\n");
    return 2;
  }

  TWave wave;
  wave.SetWhereWave(wwInExe);
  wave.SetResourceType("WAVE");
  wave.SetOptions({woNoDefault});  // asynchronous: a new sound cuts the one playing

  const ULONGLONG start = GetTickCount64();
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    const int pause = i + 1 < argc && std::isdigit(static_cast<unsigned char>(argv[i + 1][0]))
                          ? std::stoi(argv[++i])
                          : 0;
    wave.SetWaveName(name);
    try {
      const ULONGLONG at = GetTickCount64() - start;
      if (!wave.Play()) {
        std::printf("%s did not start\n", name.c_str());
        return 4;
      }
      std::printf("%s started at %llu ms\n", name.c_str(), at);
      std::fflush(stdout);
    } catch (const EAbort&) {
      std::printf("%s: abort\n", name.c_str());
      return 3;
    }
    if (pause > 0) Sleep(static_cast<DWORD>(pause));
  }
  return 0;
}
