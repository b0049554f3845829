#include "WWave.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QResource>

#include <algorithm>
#include <cstring>

#include "gui/DefaultSoundOutput.h"
#include "gui/SoundOutput.h"
#include "gui/WaveData.h"

namespace {

// A WAVE file larger than this is not read.
constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;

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

TWave::TWave(QObject* owner, SoundOutput* output)
    : QObject(owner), output_(output != nullptr ? output : &DefaultSoundOutput()) {}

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
  const QString path = QString::fromUtf8(waveName_);
  const QFileInfo info(path);
  if (path.isEmpty() || !info.isFile() || info.size() > kMaxFileBytes) return false;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = file.read(kMaxFileBytes);
  if (!ParsePcmWave(bytes)) return false;
  return output_->Play(bytes, playFlags_);
}

// Resource names and types are matched without regard to case; the bytes are played
// where the program keeps them.
bool TWave::PlayResource() {
  const std::string name = AsciiUpper(waveName_);
  const char* folder = ResourceFolder(AsciiUpper(resourceType_));
  if (folder == nullptr || name.empty() || name.find('/') != std::string::npos) throw EAbort();

  const QResource resource(QStringLiteral(":/%1/%2").arg(QLatin1String(folder),
                                                          QString::fromUtf8(name)));
  if (!resource.isValid() || resource.data() == nullptr || resource.size() <= 0) throw EAbort();

  playFlags_ |= SoundFlag::Memory;
  const QByteArray bytes =
      resource.compressionAlgorithm() == QResource::NoCompression
          ? QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()),
                                    static_cast<qsizetype>(resource.size()))
          : resource.uncompressedData();
  return output_->Play(bytes, playFlags_);
}
