#pragma once
// The audio output every TWave uses unless it is given another.

#include "platform/SoundOutput.h"

// The application's output: on Linux the sound plugin beside the program, or in the
// installed program's library folder, loaded on the first sound. Made on first use,
// deleted with the application object.
SoundOutput& DefaultSoundOutput();
