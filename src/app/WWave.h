#pragma once
// TWave, the wave player of the full-screen window: plays a WAVE sound from the
// program's resources (or from a file) on the audio output, asynchronously, a new
// sound cutting off the one still playing.

#include <cstdint>
#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

class SoundOutput;

// The silent abort: an error that carries no message for the user. Callers swallow it.
class EAbort : public std::exception {
 public:
  const char* what() const noexcept override { return ""; }
};

enum TWhereWave : std::uint8_t {
  wwInFile,  // WaveName is the path of a WAVE file
  wwInExe,   // WaveName names a resource of the program, of the type ResourceType
};

enum TWaveOption : std::uint8_t { woSync, woNoDefault, woLoop, woNoStop };

// A set of TWaveOption: one byte, bit k for the option of value k.
class TWaveOptions {
 public:
  constexpr TWaveOptions() = default;
  constexpr TWaveOptions(std::initializer_list<TWaveOption> options) {
    for (TWaveOption option : options) bits_ |= Bit(option);
  }
  static constexpr TWaveOptions FromBits(std::uint8_t bits) {
    TWaveOptions options;
    options.bits_ = bits;
    return options;
  }

  constexpr std::uint8_t Bits() const { return bits_; }
  constexpr bool Contains(TWaveOption option) const { return (bits_ & Bit(option)) != 0; }
  constexpr bool operator==(const TWaveOptions&) const = default;

 private:
  static constexpr std::uint8_t Bit(TWaveOption option) {
    return static_cast<std::uint8_t>(1u << option);
  }
  std::uint8_t bits_ = 0;
};

class TWave {
 public:
  static constexpr std::size_t kNameCapacity = 256;  // with the terminating zero
  static constexpr TWaveOptions kDefaultOptions{woSync, woNoDefault, woNoStop};  // 11

  // Plays on `output`, or on the machine's audio output when none is given.
  explicit TWave(SoundOutput* output = nullptr);

  TWhereWave WhereWave() const { return whereWave_; }
  void SetWhereWave(TWhereWave value);

  // At most 255 bytes are kept; a longer text is cut (never inside a UTF-8 character).
  std::string WaveName() const { return waveName_; }
  void SetWaveName(std::string_view value);
  std::string ResourceType() const { return resourceType_; }
  void SetResourceType(std::string_view value);

  TWaveOptions Options() const { return options_; }
  void SetOptions(TWaveOptions value) { options_ = value; }

  // The flags word the last Play built (SoundFlag bits).
  std::uint16_t PlayFlags() const { return playFlags_; }

  void SetOutput(SoundOutput* output);

  // Starts the sound WaveName names; true when it started. Throws EAbort when there is
  // no output device, and for wwInExe when the resource does not exist.
  bool Play();

 private:
  bool PlayFile();
  bool PlayResource();

  TWhereWave whereWave_ = wwInFile;
  char waveName_[kNameCapacity] = {};
  char resourceType_[kNameCapacity] = {};
  TWaveOptions options_ = kDefaultOptions;
  std::uint16_t playFlags_ = 0;
  SoundOutput* output_ = nullptr;
  std::vector<std::uint8_t> fileBytes_;  // the file that plays, kept until the next one
};
