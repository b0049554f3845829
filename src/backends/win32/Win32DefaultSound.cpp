// The sound output the wave player uses on Windows: the system's own.

#include "platform/win32/Win32SoundOutput.h"
#include "forms/DefaultSoundOutput.h"

SoundOutput& DefaultSoundOutput() {
  static Win32SoundOutput output;
  return output;
}
