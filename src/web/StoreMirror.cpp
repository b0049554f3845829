#include "web/StoreMirror.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "platform/RegistryDocument.h"
#include "platform/RegistryFileStore.h"
#include "scores/TopScores.h"
#include "web/WebPage.h"

namespace {

std::filesystem::path File() { return RegistryFileStore::DefaultPath(); }

struct stat seen {};
bool seenAny = false;
// The text local storage and the file last agreed on: what this page changed since is
// the file's difference from it.
std::string base;

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_ino == b.st_ino && a.st_size == b.st_size && a.st_mtime == b.st_mtime &&
         a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

void Remember() {
  struct stat now {};
  seenAny = ::stat(File().c_str(), &now) == 0;
  if (seenAny) seen = now;
}

std::optional<std::string> ReadStorage() {
  int length = -1;
  std::uint8_t* bytes = vk_store_get(&length);
  std::optional<std::string> text;
  if (length >= 0) text.emplace(reinterpret_cast<const char*>(bytes), length);
  std::free(bytes);
  return text;
}

std::string ReadFile() {
  std::ifstream in(File(), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& text) {
  std::ofstream(File(), std::ios::binary | std::ios::trunc).write(text.data(), text.size());
}

bool SameValue(const RegistryValue* a, const RegistryValue& b) {
  return a && a->Type == b.Type && a->Data == b.Data;
}

bool IsScoreTable(const RegistryValue& value) {
  return value.Type == REG_BINARY &&
         (SameRegistryName(value.Name, "Score4") || SameRegistryName(value.Name, "Score5"));
}

TopScoreTable TableOf(const RegistryValue* value) {
  TopScoreTable table{};
  if (value && value->Type == REG_BINARY && value->Data.size() <= sizeof table)
    std::memcpy(table.data(), value->Data.data(), value->Data.size());
  return table;
}

// The rows of `mine` that `before` did not hold: the results this page added.
std::vector<ScoreEntry> NewRows(const TopScoreTable& mine, const TopScoreTable& before) {
  bool used[kTopScoreRows] = {};
  std::vector<ScoreEntry> rows;
  for (const ScoreEntry& row : mine) {
    if (row.Level == 0) continue;
    bool old = false;
    for (std::size_t i = 0; i < kTopScoreRows && !old; ++i)
      if (!used[i] && std::memcmp(&before[i], &row, sizeof row) == 0) used[i] = old = true;
    if (!old) rows.push_back(row);
  }
  return rows;
}

// What another page stored, with what this page changed since `base` laid over it: a
// value this page set or deleted wins, and its new top-score rows are ranked into the
// stored table as a save ranks them into the file, so no page loses another's results.
std::string Merge(const std::string& mineText, const std::string& storedText) {
  const RegistryDocument before = ParseRegistryText(base);
  const RegistryDocument mine = ParseRegistryText(mineText);
  RegistryDocument merged = ParseRegistryText(storedText);
  for (const RegistryKey& key : mine.Keys) {
    if (!merged.FindKey(key.Path)) merged.CreateKey(key.Path);
    for (const RegistryValue& value : key.Values) {
      const RegistryValue* old = before.FindValue(key.Path, value.Name);
      if (SameValue(old, value)) continue;
      const RegistryValue* theirs = merged.FindValue(key.Path, value.Name);
      if (IsScoreTable(value) && value.Data.size() == sizeof(TopScoreTable) && theirs &&
          theirs->Type == REG_BINARY) {
        TopScoreTable table = TableOf(theirs);
        MergeTopScores(table, NewRows(TableOf(&value), TableOf(old)));
        RegistryValue ranked = value;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(table.data());
        ranked.Data.assign(bytes, bytes + sizeof table);
        merged.SetValue(key.Path, std::move(ranked));
      } else {
        merged.SetValue(key.Path, value);
      }
    }
  }
  for (const RegistryKey& key : before.Keys)
    for (const RegistryValue& value : key.Values)
      if (!mine.FindValue(key.Path, value.Name)) merged.DeleteValue(key.Path, value.Name);
  return FormatRegistryText(merged);
}

}  // namespace

namespace StoreMirror {

bool Start() {
  const std::optional<std::string> stored = ReadStorage();
  const std::filesystem::path file = File();
  std::error_code ignored;
  std::filesystem::create_directories(file.parent_path(), ignored);
  if (stored) {
    WriteFile(*stored);
  } else {
    std::filesystem::remove(file, ignored);
  }
  base = stored.value_or(std::string());
  Remember();
  return stored.has_value();
}

// Other pages of the same origin write local storage too: before this page writes, and
// whenever another page wrote, the stored text is read again and merged with what this
// page changed, and the file takes the result.
void Sync() {
  struct stat now {};
  const bool exists = ::stat(File().c_str(), &now) == 0;
  const bool changedHere = exists && !(seenAny && SameFile(now, seen));
  const bool changedThere = vk_store_changed() != 0;
  if (!changedHere && !changedThere) return;
  const std::optional<std::string> stored = ReadStorage();
  if (!changedHere) {
    if (!stored || *stored == base) return;
    WriteFile(*stored);
    base = *stored;
    Remember();
    return;
  }
  const std::string mine = ReadFile();
  std::string text = mine;
  if (stored && *stored != base) {
    text = Merge(mine, *stored);
    WriteFile(text);
  }
  vk_store_set(reinterpret_cast<const std::uint8_t*>(text.data()), static_cast<int>(text.size()));
  base = text;
  Remember();
}

void Reload() { Sync(); }

std::string LoadFile() {
  int length = -1;
  std::uint8_t* bytes = vk_loaded_store_get(&length);
  if (length < 0) return {};
  const std::string loaded(reinterpret_cast<const char*>(bytes), length);
  std::free(bytes);
  Sync();  // this page's own changes are stored before the file replaces them
  const RegistryDocument document = ParseRegistryText(loaded);
  if (document.Damaged)
    return "This file is not a settings file that can be read. Nothing was changed.";
  const std::string text = FormatRegistryText(document);
  if (text.size() > static_cast<std::size_t>(RegistryFileStore::kMaxFileSize))
    return "This file is too large for the settings. Nothing was changed.";
  if (!vk_store_set(reinterpret_cast<const std::uint8_t*>(text.data()), static_cast<int>(text.size())))
    return "The browser did not let the page store the settings (storage blocked or full). "
           "Nothing was changed.";
  WriteFile(text);
  base = text;
  Remember();
  return {};
}

}  // namespace StoreMirror
