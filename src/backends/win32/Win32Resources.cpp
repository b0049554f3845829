// The program's resources from its own Windows resources (resources/windows): the sounds
// as "WAVE" resources, kept as the files were; the pictures as bitmaps, which the
// resource compiler stores without the file header: it is put back once, so that every
// back end hands out the same bytes, those of the .bmp file.

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "forms/Resources.h"
#include "win32/Win32Text.h"

// After our headers: <windows.h> defines names our headers use.
#include <windows.h>

namespace {

std::span<const std::uint8_t> Resource(const std::wstring& name, const wchar_t* type) {
  HRSRC found = FindResourceW(nullptr, name.c_str(), type);
  if (found == nullptr) return {};
  HGLOBAL loaded = LoadResource(nullptr, found);
  if (loaded == nullptr) return {};
  const void* bytes = LockResource(loaded);
  if (bytes == nullptr) return {};
  return {static_cast<const std::uint8_t*>(bytes), SizeofResource(nullptr, found)};
}

// A .bmp file from a bitmap resource: the 14-byte file header, then the resource.
std::vector<std::uint8_t> BitmapFile(std::span<const std::uint8_t> dib) {
  if (dib.size() < sizeof(BITMAPINFOHEADER)) return {};
  BITMAPINFOHEADER info;
  std::memcpy(&info, dib.data(), sizeof info);
  std::uint32_t colours = info.biClrUsed;
  if (colours == 0 && info.biBitCount <= 8) colours = 1u << info.biBitCount;
  std::uint32_t masks = info.biCompression == BI_BITFIELDS && info.biSize == sizeof info ? 12 : 0;
  BITMAPFILEHEADER header{};
  header.bfType = 0x4D42;  // "BM"
  header.bfSize = static_cast<DWORD>(sizeof header + dib.size());
  header.bfOffBits = static_cast<DWORD>(sizeof header + info.biSize + masks + colours * 4);
  std::vector<std::uint8_t> file(sizeof header + dib.size());
  std::memcpy(file.data(), &header, sizeof header);
  std::memcpy(file.data() + sizeof header, dib.data(), dib.size());
  return file;
}

}  // namespace

std::span<const std::uint8_t> ResourceBytes(std::string_view folder, std::string_view name) {
  const std::wstring wideName = Widen(std::string(name));
  if (folder == "sounds") return Resource(wideName, L"WAVE");
  if (folder != "pictures") return {};
  static std::mutex mutex;
  static std::map<std::wstring, std::vector<std::uint8_t>> files;
  const std::lock_guard lock(mutex);
  auto found = files.find(wideName);
  if (found == files.end())
    found = files.emplace(wideName, BitmapFile(Resource(wideName, RT_BITMAP))).first;
  return found->second;
}
