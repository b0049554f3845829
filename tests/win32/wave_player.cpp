// Plays the program's sounds through TWave and the system's sound call, for the sound
// test under Wine (e2e/WaveSequence.h says how). The pause after the last name is how
// long the program stays to let it be heard: the sound call plays on only while the
// process lives.
// Exit codes: those of WaveSequence.h, 2 usage.

#include <windows.h>

#include <cstdio>

#include "../e2e/WaveSequence.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: wave_player NAME [PAUSE_MS] ...\n");
    return 2;
  }
  TWave wave;
  return PlayWaveSequence(argc, argv, wave, [](int milliseconds) { Sleep(static_cast<DWORD>(milliseconds)); });
}
