#pragma once
// The interface of the sound plugin. The audio output lives in a plugin of its own so
// that the saver, which plays no sound, never maps Qt Multimedia and the libraries it
// pulls in (audio server client, codecs, networking); the game loads it on its first sound.

#include <QtPlugin>

#include <memory>

#include "platform/SoundOutput.h"

class SoundOutputFactory {
 public:
  virtual ~SoundOutputFactory() = default;
  // A new output on the machine's audio device. Called on the GUI thread.
  virtual std::unique_ptr<SoundOutput> CreateSoundOutput() = 0;
};

#define VARNOK_SOUND_OUTPUT_FACTORY_IID "org.varnok.Puzzle.SoundOutputFactory/2.0"
Q_DECLARE_INTERFACE(SoundOutputFactory, VARNOK_SOUND_OUTPUT_FACTORY_IID)

// The plugin's file name; it is looked for beside the program, then in the installed
// program's private library folder (sound/PluginSoundOutput.cpp).
inline constexpr char kSoundPluginFileName[] = "varnok-sound.so";
