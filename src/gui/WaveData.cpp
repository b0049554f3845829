/*
 * Finds the playable samples in a WAVE image held in memory. ParsePcmWave walks the chunks, takes
 * the format from "fmt " and returns at the first "data" chunk with an offset and length into the
 * image, copying no samples; input it can't accept gives an empty result.
 */
#include "gui/WaveData.h"

#include <algorithm>
#include <cstdint>

namespace {

std::uint32_t ReadU32(QByteArrayView bytes, qsizetype at) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}

std::uint16_t ReadU16(QByteArrayView bytes, qsizetype at) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
  return std::uint16_t(p[0] | p[1] << 8);
}

constexpr std::uint16_t kFormatPcm = 1;

}  // namespace

// Microseconds for the whole frames in `bytes`: 176400 bytes in 4-byte frames at 44100 Hz give
// 1000000.
qint64 PcmWave::Duration(qint64 bytes) const {
  const int frame = BytesPerFrame();
  if (frame <= 0 || SampleRate <= 0) return 0;
  return bytes / frame * 1000000 / SampleRate;
}

std::optional<PcmWave> ParsePcmWave(QByteArrayView image) {
  if (image.size() < 12 || image.first(4) != "RIFF" || image.sliced(8, 4) != "WAVE") return {};

  PcmWave wave;
  bool haveFormat = false;
  qsizetype at = 12;
  // Chunks: a 4-byte id, a 32-bit length, the body, and a pad byte after an odd length.
  while (image.size() - at >= 8) {
    const QByteArrayView id = image.sliced(at, 4);
    const qint64 length = ReadU32(image, at + 4);
    const qsizetype body = at + 8;
    const qsizetype left = image.size() - body;
    if (id == "fmt ") {
      // The fields read below reach to byte 16 of the body, so both the stated length and the
      // bytes present must cover them.
      if (length < 16 || left < 16) return {};
      if (ReadU16(image, body) != kFormatPcm) return {};
      wave.Channels = ReadU16(image, body + 2);
      wave.SampleRate = static_cast<int>(ReadU32(image, body + 4));
      wave.BitsPerSample = ReadU16(image, body + 14);
      haveFormat = true;
    } else if (id == "data") {
      // The sample format has to be known by now, because the length is cut to whole frames.
      if (!haveFormat) return {};
      if (wave.Channels < 1 || wave.Channels > 8 || wave.SampleRate < 1000 ||
          wave.SampleRate > 384000 ||
          (wave.BitsPerSample != 8 && wave.BitsPerSample != 16 && wave.BitsPerSample != 32)) {
        return {};
      }
      // A data length past the end of the image (a cut file) plays what is there.
      const qint64 available = std::min<qint64>(length, left);
      wave.DataOffset = body;
      // Drops a partial last frame: 1003 bytes in 4-byte frames become 1000.
      wave.DataLength = available - available % wave.BytesPerFrame();
      return wave;
    }
    if (length > left) return {};
    // An odd length of 5 advances by 6; if the pad byte is absent at the end, the loop condition
    // stops the walk.
    at = body + length + (length & 1);
  }
  return {};
}
