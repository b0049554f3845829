#include "WWave.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "forms/Resources.h"
#include "platform/SoundOutput.h"
#include "forms/DefaultSoundOutput.h"
#include "sound/WaveData.h"

namespace {

// A WAVE file larger than this is not read.
constexpr std::uintmax_t kMaxFileBytes = 64 * 1024 * 1024;

// Copies `value` into a zero-terminated buffer of `capacity` bytes. A text too long is
// cut before the first UTF-8 character that does not fit whole.
void CopyCut(char* buffer, std::size_t capacity, std::string_view value) {
  std::size_t length = value.size();
  if (length > capacity - 1) {
    length = capacity - 1;
    while (length > 0 && (static_cast<unsigned char>(value[length]) & 0xC0) == 0x80) --length;
  }
  std::memcpy(buffer, value.data(), length);
  buffer[length] = '\0';
}

std::string AsciiUpper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// The folder of the program's resources that holds a resource type.
const char* ResourceFolder(const std::string& type) {
  if (type == "WAVE") return "sounds";
  return nullptr;
}

}  // namespace

TWave::TWave(SoundOutput* output) : output_(output != nullptr ? output : &DefaultSoundOutput()) {}

void TWave::SetWhereWave(TWhereWave value) {
  if (value != whereWave_) whereWave_ = value;
}

void TWave::SetWaveName(std::string_view value) { CopyCut(waveName_, kNameCapacity, value); }

void TWave::SetResourceType(std::string_view value) {
  CopyCut(resourceType_, kNameCapacity, value);
}

void TWave::SetOutput(SoundOutput* output) {
  output_ = output != nullptr ? output : &DefaultSoundOutput();
}

bool TWave::Play() {
  if (!output_->HasDevice()) throw EAbort();

  std::uint16_t flags = options_.Contains(woSync) ? SoundFlag::Sync : SoundFlag::Async;
  if (options_.Contains(woNoDefault)) flags |= SoundFlag::NoDefault;
  if (options_.Contains(woLoop)) flags |= SoundFlag::Loop;
  if (options_.Contains(woNoStop)) flags |= SoundFlag::NoStop;
  playFlags_ = flags;

  return whereWave_ == wwInExe ? PlayResource() : PlayFile();
}

// There is no system sound by name here: the name is a path, played when it is a PCM
// WAVE file. Nothing found plays nothing, with no error.
bool TWave::PlayFile() {
  const std::filesystem::path path(reinterpret_cast<const char8_t*>(waveName_));
  std::error_code error;
  if (path.empty() || !std::filesystem::is_regular_file(path, error)) return false;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error || size > kMaxFileBytes) return false;
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(file.gcount()));
  if (!ParsePcmWave(bytes)) return false;
  if (!output_->Play(bytes, playFlags_)) return false;
  // The output plays the bytes in place; a moved vector keeps its storage.
  fileBytes_ = std::move(bytes);
  return true;
}

// Resource names and types are matched without regard to case; the bytes are played
// where the program keeps them.
bool TWave::PlayResource() {
  const std::string name = AsciiUpper(waveName_);
  const char* folder = ResourceFolder(AsciiUpper(resourceType_));
  if (folder == nullptr || name.empty() || name.find('/') != std::string::npos) throw EAbort();

  const std::span<const std::uint8_t> bytes = ResourceBytes(folder, name);
  if (bytes.empty()) throw EAbort();

  playFlags_ |= SoundFlag::Memory;
  return output_->Play(bytes, playFlags_);
}
