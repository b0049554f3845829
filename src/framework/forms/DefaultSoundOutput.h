#pragma once
// The audio output every TWave uses unless it is given another.

#include "platform/SoundOutput.h"

// The application's output, provided by the back end (forms/Backend.h): for Qt the sound
// plugin beside the program or in the installed program's library folder, loaded on the
// first sound; the system's player on Win32; silence without a display. Made on first use.
SoundOutput& DefaultSoundOutput();
