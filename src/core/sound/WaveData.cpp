/*
 * Finds the samples in a WAVE image by walking its chunks from offset 12, just after the RIFF
 * header. The format chunk must come before the data chunk, whose length is cut to whole frames of
 * that format. The walk ends at the first data chunk.
 */
#include "sound/WaveData.h"

#include <algorithm>
#include <cstring>

namespace {

using Bytes = std::span<const std::uint8_t>;

// Does no bounds check: the caller makes sure four bytes follow `at`.
std::uint32_t ReadU32(Bytes bytes, std::size_t at) {
  const std::uint8_t* p = bytes.data() + at;
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}

std::uint16_t ReadU16(Bytes bytes, std::size_t at) {
  const std::uint8_t* p = bytes.data() + at;
  return std::uint16_t(p[0] | p[1] << 8);
}

bool IdIs(Bytes bytes, std::size_t at, const char (&id)[5]) {
  return std::memcmp(bytes.data() + at, id, 4) == 0;
}

constexpr std::uint16_t kFormatPcm = 1;

}  // namespace

std::int64_t PcmWave::Duration(std::int64_t bytes) const {
  const int frame = BytesPerFrame();
  if (frame <= 0 || SampleRate <= 0) return 0;
  // Dividing by the frame first drops a partial frame: 176400 bytes of 16-bit stereo at 44100 make
  // 44100 frames, so 1000000.
  return bytes / frame * 1000000 / SampleRate;
}

std::optional<PcmWave> ParsePcmWave(Bytes image) {
  if (image.size() < 12 || !IdIs(image, 0, "RIFF") || !IdIs(image, 8, "WAVE")) return {};

  PcmWave wave;
  bool haveFormat = false;
  const auto size = static_cast<std::int64_t>(image.size());
  std::int64_t at = 12;
  // Chunks: a 4-byte id, a 32-bit length, the body, and a pad byte after an odd length.
  while (size - at >= 8) {
    const auto chunk = static_cast<std::size_t>(at);
    const std::int64_t length = ReadU32(image, chunk + 4);
    const std::int64_t body = at + 8;
    const std::int64_t left = size - body;
    if (IdIs(image, chunk, "fmt ")) {
      if (length < 16 || left < 16) return {};
      const auto format = static_cast<std::size_t>(body);
      if (ReadU16(image, format) != kFormatPcm) return {};
      wave.Channels = ReadU16(image, format + 2);
      wave.SampleRate = static_cast<int>(ReadU32(image, format + 4));
      wave.BitsPerSample = ReadU16(image, format + 14);
      haveFormat = true;
    } else if (IdIs(image, chunk, "data")) {
      if (!haveFormat) return {};
      // A rate too big for int arrives negative and fails here too. A format that passes has at
      // least one byte per frame, so the remainder below never divides by zero.
      if (wave.Channels < 1 || wave.Channels > 8 || wave.SampleRate < 1000 ||
          wave.SampleRate > 384000 ||
          (wave.BitsPerSample != 8 && wave.BitsPerSample != 16 && wave.BitsPerSample != 32)) {
        return {};
      }
      // A data length past the end of the image (a cut file) plays what is there.
      const std::int64_t available = std::min(length, left);
      wave.DataOffset = body;
      wave.DataLength = available - available % wave.BytesPerFrame();
      return wave;
    }
    // Tested after the data branch, which accepts a cut chunk; other chunks must fit in the image.
    if (length > left) return {};
    at = body + length + (length & 1);
  }
  return {};
}
