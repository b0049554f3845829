// The top-score tables read from the store, the way the saver reads them at start: the
// settings reader on a store file made from the input, then the save at close. The
// input is either the whole store file (first byte even) or, first byte odd, a small
// header and the raw bytes of Score4 and Score5:
//   [mode] [type of Score4] [type of Score5] [length of Score4] [settings mask] [4 settings]
//   [Score4 bytes] [Score5 bytes]
// where a type byte picks: 0 missing, 1 REG_BINARY, 2 REG_DWORD, 3 REG_SZ, else the
// byte itself as the type number.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "engine/PuzzleState.h"
#include "platform/Registry.h"
#include "platform/RegistryDocument.h"
#include "scores/Cp1250.h"
#include "scores/TopScores.h"
#include "settings/Settings.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kKey = "HKEY_CURRENT_USER\\Software\\Varnok Puzzle";
fs::path gFolder;  // $XDG_CONFIG_HOME/varnok-puzzle
fs::path gFile;

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::string StoreTextFromHeader(const std::uint8_t* data, std::size_t size) {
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
                static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)}});
  }
  const std::size_t length4 = std::min<std::size_t>(header[3], size);
  const std::vector<std::uint8_t> bytes4(data, data + length4);
  const std::vector<std::uint8_t> bytes5(data + length4, data + size);
  const std::uint8_t types[2] = {header[1], header[2]};
  const std::vector<std::uint8_t>* bytes[2] = {&bytes4, &bytes5};
  const char* names[2] = {"Score4", "Score5"};
  for (int i = 0; i < 2; ++i) {
    std::uint32_t type = types[i];
    if (type == 0) continue;
    if (type <= 3) type = type == 1 ? REG_BINARY : type == 2 ? REG_DWORD : REG_SZ;
    document.SetValue(kKey, {names[i], type, *bytes[i]});
  }
  return FormatRegistryText(document);
}

// What the loader must make of a value: its bytes when it is binary and fits the table,
// then empty rows; all empty otherwise. Each value stands on its own.
TopScoreTable ExpectedTable(const RegistryDocument& stored, const char* name) {
  TopScoreTable table{};
  if (!stored.HasKey(kKey)) return table;
  const RegistryValue* value = stored.FindValue(kKey, name);
  if (value && value->Type == REG_BINARY && value->Data.size() <= sizeof table &&
      !value->Data.empty())
    std::memcpy(table.data(), value->Data.data(), value->Data.size());
  return table;
}

bool SameBytes(const TopScoreTable& a, const TopScoreTable& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

bool RanksAbove(const ScoreEntry& a, const ScoreEntry& b) {
  return a.Level > b.Level || (a.Level == b.Level && a.Seconds > b.Seconds);
}

void CheckRows(const TopScoreTable& table) {
  for (const ScoreEntry& row : table) {
    const std::string name = ScoreNameBytes(row);
    FUZZ_CHECK(name.size() <= static_cast<std::size_t>(kScoreNameMax));
    FUZZ_CHECK(name.size() == std::min<std::size_t>(row.NameLength, kScoreNameMax));
    FUZZ_CHECK(std::memcmp(name.data(), row.Name, name.size()) == 0);
    // Every byte with a character comes back from UTF-8; the others become '?'.
    const std::string back = Utf8ToCp1250(Cp1250ToUtf8(name));
    FUZZ_CHECK(back.size() == name.size());
    for (std::size_t i = 0; i < name.size(); ++i) FUZZ_CHECK(back[i] == name[i] || back[i] == '?');
    FUZZ_CHECK(!FormatScoreTime(row.Seconds).empty());
  }
}

void CheckInsert(TopScoreTable table, const ScoreEntry& result) {
  const bool wasTop = IsTopScore(table, result);
  const bool beatsLast = RanksAbove(result, table.back());
  std::vector<ScoreEntry> expected(table.begin(), table.end() - 1);
  expected.push_back(result);
  InsertTopScore(table, result);
  for (std::size_t i = 0; i + 1 < table.size(); ++i)
    FUZZ_CHECK(!RanksAbove(table[i + 1], table[i]));
  // The rows are the first four and the result, each exactly once.
  for (const ScoreEntry& row : table) {
    auto it = std::find_if(expected.begin(), expected.end(), [&](const ScoreEntry& e) {
      return std::memcmp(&e, &row, sizeof e) == 0;
    });
    FUZZ_CHECK(it != expected.end());
    expected.erase(it);
  }
  if (beatsLast) FUZZ_CHECK(wasTop);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* base = ::access("/dev/shm", W_OK) == 0
                         ? "/dev/shm"
                         : (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
  std::string home = std::string(base) + "/varnok-fuzz-XXXXXX";
  if (!::mkdtemp(home.data())) std::abort();
  ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  gFolder = fs::path(home) / "varnok-puzzle";
  gFile = gFolder / "registry.reg";
  fs::create_directories(gFolder);
  FUZZ_CHECK(TRegistry().OpenKey("", false));
  std::atexit([] {
    std::error_code error;
    fs::remove_all(gFolder.parent_path(), error);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(gFolder, error)) fs::remove(entry.path(), error);

  const bool structured = size > 0 && (data[0] & 1);
  const std::string text = structured ? StoreTextFromHeader(data, size)
                                      : std::string(reinterpret_cast<const char*>(data), size);
  WriteFile(gFile, text);
  const RegistryDocument stored = ParseRegistryText(text);

  PuzzleState state;
  ResetScoreTables(state.CurrentScore, state.TopScores4, state.TopScores5);
  ReadSaverSettings(state);
  FUZZ_CHECK(state.BoardSize == 4 || state.BoardSize == 5);
  FUZZ_CHECK(state.Language == 0 || state.Language == 1);
  const int delays[] = {1000, 500, 100, 80, 60, 40};
  FUZZ_CHECK(std::find(std::begin(delays), std::end(delays), state.StepDelay) != std::end(delays));
  FUZZ_CHECK(SameBytes(state.TopScores4, ExpectedTable(stored, "Score4")));
  FUZZ_CHECK(SameBytes(state.TopScores5, ExpectedTable(stored, "Score5")));
  CheckRows(state.TopScores4);
  CheckRows(state.TopScores5);

  ScoreEntry result{};
  if (size >= 8) std::memcpy(&result, data + size - 8, 8);
  result.NameLength = 3;
  std::memcpy(result.Name, "Eva", 3);
  CheckInsert(state.TopScores4, result);

  // The save at close keeps everything else in the file and stores both tables whole;
  // a damaged file is kept aside first, byte for byte.
  SaveTopScores(state.TopScores4, state.TopScores5);
  const std::string savedText = ReadFile(gFile);
  const RegistryDocument saved = ParseRegistryText(savedText);
  FUZZ_CHECK(!saved.Damaged);
  if (stored.Damaged && !text.empty()) FUZZ_CHECK(ReadFile(gFolder / "registry.reg.bad") == text);
  for (const RegistryKey& key : stored.Keys) {
    for (const RegistryValue& value : key.Values) {
      if (SameRegistryName(key.Path, kKey) &&
          (SameRegistryName(value.Name, "Score4") || SameRegistryName(value.Name, "Score5")))
        continue;
      const RegistryValue* kept = saved.FindValue(key.Path, value.Name);
      FUZZ_CHECK(kept && kept->Type == value.Type && kept->Data == value.Data);
    }
  }
  const std::pair<const char*, const TopScoreTable*> tables[] = {{"Score4", &state.TopScores4},
                                                                 {"Score5", &state.TopScores5}};
  for (const auto& [name, table] : tables) {
    const RegistryValue* value = saved.FindValue(kKey, name);
    FUZZ_CHECK(value && value->Type == REG_BINARY && value->Data.size() == sizeof(TopScoreTable));
    FUZZ_CHECK(std::memcmp(value->Data.data(), table, sizeof(TopScoreTable)) == 0);
  }
  return 0;
}
