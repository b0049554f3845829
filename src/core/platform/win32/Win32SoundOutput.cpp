/*
 * Forwards each call to winmm and keeps no state, so the caller's flags decide whether Play waits
 * for the sound to end.
 */
#include "platform/win32/Win32SoundOutput.h"

#include <windows.h>
#include <mmsystem.h>

// Play passes its flags on untranslated, so these values must match.
static_assert(SoundFlag::Sync == SND_SYNC && SoundFlag::Async == SND_ASYNC &&
                  SoundFlag::NoDefault == SND_NODEFAULT && SoundFlag::Memory == SND_MEMORY &&
                  SoundFlag::Loop == SND_LOOP && SoundFlag::NoStop == SND_NOSTOP,
              "the play flags are the system's own");

bool Win32SoundOutput::HasDevice() { return waveOutGetNumDevs() > 0; }

bool Win32SoundOutput::Play(std::span<const std::uint8_t> wave, std::uint16_t flags) {
  return sndPlaySoundA(reinterpret_cast<LPCSTR>(wave.data()), flags) != FALSE;
}

void Win32SoundOutput::Stop() { sndPlaySoundA(nullptr, 0); }
