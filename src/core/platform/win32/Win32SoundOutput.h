#pragma once
// The sound output on Windows: the system's simple sound call, which plays a RIFF WAVE
// image straight from memory and cuts off the sound before it.

#include "platform/SoundOutput.h"

class Win32SoundOutput final : public SoundOutput {
 public:
  // Whether the system has a wave output device.
  bool HasDevice() override;
  // Hands `wave` and the flags to the system as they are: with SoundFlag::Memory the
  // bytes are a WAVE image, which must stay valid while it plays (the program's
  // resources do); without it they are a zero-terminated file or sound name.
  bool Play(std::span<const std::uint8_t> wave, std::uint16_t flags) override;
  void Stop() override;
};
