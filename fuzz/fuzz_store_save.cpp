// The save after a win on any store file (see StoreInput.h): the settings and tables are
// read as at start, a 5x5 result is won, then SaveTopScores stores it. The new file must
// read back undamaged, keep every other key and value exactly (Score4 too), hold Score5
// whole as the stored table with the result ranked in, and a damaged file must first be
// kept aside as registry.reg.bad, byte for byte.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzCheck.h"
#include "StoreInput.h"
#include "engine/PuzzleState.h"
#include "platform/RegistryDocument.h"
#include "scores/TopScores.h"
#include "settings/Settings.h"

using store_input::kKey;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  store_input::StoreFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  PuzzleState state;
  const std::string text = store_input::ReadAtStartFromInput(data, size, state);
  const RegistryDocument stored = ParseRegistryText(text);

  ScoreEntry result{};
  result.Level = static_cast<std::int32_t>(size % 7) - 1;
  result.Seconds = static_cast<std::int32_t>(size);
  result.NameLength = 3;
  std::memcpy(result.Name, "Eva", 3);
  NoteNewTopScore(state.Unsaved, 5, result);
  FUZZ_CHECK(SaveTopScores(state.Unsaved));
  FUZZ_CHECK(state.Unsaved.Empty());

  const RegistryDocument saved = ParseRegistryText(store_input::ReadFile(store_input::StoreFile()));
  FUZZ_CHECK(!saved.Damaged);
  if (stored.Damaged && !text.empty())
    FUZZ_CHECK(store_input::ReadFile(store_input::StoreFolder() / "registry.reg.bad") == text);
  for (const RegistryKey& key : stored.Keys) {
    for (const RegistryValue& value : key.Values) {
      if (SameRegistryName(key.Path, kKey) && SameRegistryName(value.Name, "Score5")) continue;
      const RegistryValue* kept = saved.FindValue(key.Path, value.Name);
      FUZZ_CHECK(kept && kept->Type == value.Type && kept->Data == value.Data);
    }
  }
  TopScoreTable expected{};
  const RegistryValue* before = stored.FindValue(kKey, "Score5");
  if (before && before->Type == REG_BINARY && !before->Data.empty() &&
      before->Data.size() <= sizeof expected)
    std::memcpy(expected.data(), before->Data.data(), before->Data.size());
  MergeTopScores(expected, {result});
  const RegistryValue* value = saved.FindValue(kKey, "Score5");
  FUZZ_CHECK(value && value->Type == REG_BINARY && value->Data.size() == sizeof(TopScoreTable));
  FUZZ_CHECK(std::memcmp(value->Data.data(), expected.data(), sizeof(TopScoreTable)) == 0);
  return 0;
}
