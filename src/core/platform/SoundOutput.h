#pragma once
// Where TWave sends its sounds: the machine's audio output, or a fake in tests.

#include <cstdint>
#include <span>

// The play-flags word TWave builds, bit for bit the flags of the Windows sound call.
namespace SoundFlag {
inline constexpr std::uint16_t Sync = 0x0000;       // return when the sound has ended
inline constexpr std::uint16_t Async = 0x0001;      // return at once, the sound plays on
inline constexpr std::uint16_t NoDefault = 0x0002;  // no stand-in sound for a missing one
inline constexpr std::uint16_t Memory = 0x0004;     // the bytes come from memory, not a file
inline constexpr std::uint16_t Loop = 0x0008;       // repeat until the next sound (with Async)
inline constexpr std::uint16_t NoStop = 0x0010;     // fail rather than cut a sound that plays
}  // namespace SoundFlag

class SoundOutput {
 public:
  virtual ~SoundOutput() = default;

  // Whether there is an output device to play on.
  virtual bool HasDevice() = 0;

  // Starts playing `wave`, a complete RIFF WAVE image. Unless the flags hold NoStop, a
  // sound still playing is cut off. The output plays the bytes in place: they must stay
  // valid until the sound ends or is replaced. Returns whether it started.
  virtual bool Play(std::span<const std::uint8_t> wave, std::uint16_t flags) = 0;

  // Cuts off the sound that plays, if any.
  virtual void Stop() = 0;
};
