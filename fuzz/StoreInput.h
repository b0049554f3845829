#pragma once
// Shared by the targets that run on a real store file: a private config folder, and the
// store text made from a fuzz input. The input is either the whole store file (first byte
// even) or, first byte odd, a small header and the raw bytes of Score4 and Score5:
//   [mode] [type of Score4] [type of Score5] [length of Score4] [settings mask] [4 settings]
//   [Score4 bytes] [Score5 bytes]
// A type byte picks 0 missing, 1 REG_BINARY, 2 REG_DWORD, 3 REG_SZ, else the byte itself
// as the type number. Mask bit i stores setting i (Speed, Number, Sound, Language) from
// its signed byte, as REG_DWORD, or as REG_BINARY when bit 4 + i is set too.

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/PuzzleState.h"
#include "platform/RegistryDocument.h"
#include "scores/TopScores.h"
#include "settings/Settings.h"

namespace store_input {

namespace fs = std::filesystem;

inline constexpr const char* kKey = "HKEY_CURRENT_USER\\Software\\Varnok Puzzle";

// $XDG_CONFIG_HOME/varnok-puzzle in a folder of this process under $TMPDIR (or /dev/shm).
// libFuzzer ends without running exit handlers, so each start removes the folders of
// processes that have ended instead.
inline const fs::path& StoreFolder() {
  static const fs::path folder = [] {
    const char* tmp = std::getenv("TMPDIR");
    const fs::path base = tmp && *tmp ? tmp : ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    const std::string prefix = "varnok-fuzz-";
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(base, error)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind(prefix, 0) != 0 || name.size() == prefix.size() ||
          name.find_first_not_of("0123456789", prefix.size()) != std::string::npos)
        continue;
      const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
      if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) fs::remove_all(entry, error);
    }
    const fs::path home = base / (prefix + std::to_string(::getpid()));
    fs::remove_all(home, error);
    fs::create_directories(home / "varnok-puzzle");
    ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    return home / "varnok-puzzle";
  }();
  return folder;
}

inline fs::path StoreFile() { return StoreFolder() / "registry.reg"; }

inline std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Empties the folder (a kept damaged copy from an earlier input too) and writes the store.
inline void WriteStore(const std::string& text) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(StoreFolder(), error))
    fs::remove(entry.path(), error);
  std::ofstream out(StoreFile(), std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

inline std::string StoreTextFromInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || !(data[0] & 1)) return std::string(reinterpret_cast<const char*>(data), size);
  std::uint8_t header[9] = {};
  const std::size_t used = std::min<std::size_t>(size, sizeof header);
  std::memcpy(header, data, used);
  data += used;
  size -= used;

  RegistryDocument document;
  document.CreateKey(kKey);
  const char* settings[4] = {"Speed", "Number", "Sound", "Language"};
  for (int i = 0; i < 4; ++i) {
    if (!(header[4] & (1 << i))) continue;
    const auto value = static_cast<std::uint32_t>(static_cast<std::int8_t>(header[5 + i]));
    document.SetValue(
        kKey, {settings[i],
               (header[4] & (0x10 << i)) ? REG_BINARY : REG_DWORD,
               {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)},
               {}});
  }
  const std::size_t length4 = std::min<std::size_t>(header[3], size);
  const std::vector<std::uint8_t> bytes[2] = {{data, data + length4},
                                              {data + length4, data + size}};
  const char* names[2] = {"Score4", "Score5"};
  for (int i = 0; i < 2; ++i) {
    std::uint32_t type = header[1 + i];
    if (type == 0) continue;
    if (type <= 3) type = type == 1 ? REG_BINARY : type == 2 ? REG_DWORD : REG_SZ;
    document.SetValue(kKey, {names[i], type, bytes[i], {}});
  }
  return FormatRegistryText(document);
}

// Writes the store made from the input and reads it into `state` as the saver does at
// start: the settings and both top-score tables. Returns the store's text.
inline std::string ReadAtStartFromInput(const std::uint8_t* data, std::size_t size, PuzzleState& state) {
  std::string text = StoreTextFromInput(data, size);
  WriteStore(text);
  ResetScoreTables(state.CurrentScore, state.TopScores4, state.TopScores5);
  ReadSaverSettings(state);
  return text;
}

}  // namespace store_input
