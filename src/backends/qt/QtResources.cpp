// Resources from Qt's resource system (resources/*.qrc): a file ":/folder/name".

#include <QByteArray>
#include <QResource>
#include <QString>

#include <map>
#include <mutex>
#include <string>

#include "forms/Resources.h"

// Builds the resource path and returns a view of the bytes, not a copy: uncompressed data is
// served straight from Qt's resource, compressed data from a cache filled on first use. A missing
// or empty resource gives an empty span.
std::span<const std::uint8_t> ResourceBytes(std::string_view folder, std::string_view name) {
  const QString path = QStringLiteral(":/%1/%2").arg(
      QString::fromUtf8(folder.data(), static_cast<qsizetype>(folder.size())),
      QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
  const QResource resource(path);
  if (!resource.isValid() || resource.data() == nullptr || resource.size() <= 0) return {};
  if (resource.compressionAlgorithm() == QResource::NoCompression) {
    return {reinterpret_cast<const std::uint8_t*>(resource.data()),
            static_cast<std::size_t>(resource.size())};
  }
  // A compressed resource is unpacked once and kept for the program's life.
  static std::mutex unpackedMutex;
  static std::map<std::string, QByteArray> unpacked;
  const std::lock_guard lock(unpackedMutex);
  // Map entries stay put when others are added, so spans handed out earlier remain valid; the lock
  // covers both the insertion and the unpacking.
  QByteArray& bytes = unpacked[path.toStdString()];
  if (bytes.isEmpty()) bytes = resource.uncompressedData();
  return {reinterpret_cast<const std::uint8_t*>(bytes.constData()),
          static_cast<std::size_t>(bytes.size())};
}
