#pragma once
// Reads the layout of a RIFF WAVE image in memory: its PCM format and where its samples are.

#include <cstdint>
#include <optional>
#include <span>

struct PcmWave {
  int Channels = 0;
  int SampleRate = 0;           // samples per second
  int BitsPerSample = 0;        // 8 (unsigned), 16 or 32 (signed)
  std::int64_t DataOffset = 0;  // the first sample byte within the image
  std::int64_t DataLength = 0;  // whole frames only, never past the image's end

  int BytesPerFrame() const { return Channels * BitsPerSample / 8; }
  // Microseconds that `bytes` of this format last.
  std::int64_t Duration(std::int64_t bytes) const;
};

// The format and samples of an uncompressed PCM WAVE image; nothing when the bytes are
// not one (another format, a damaged header, no data chunk).
std::optional<PcmWave> ParsePcmWave(std::span<const std::uint8_t> image);
