// The saver's close on any store file (see StoreInput.h): the settings and tables are read
// as at start, then SaveTopScores writes the tables back. The new file must read back
// undamaged, keep every other key and value exactly, hold both tables whole, and a
// damaged file must first be kept aside as registry.reg.bad, byte for byte.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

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
  const std::string text = store_input::StoreTextFromInput(data, size);
  store_input::WriteStore(text);
  const RegistryDocument stored = ParseRegistryText(text);

  PuzzleState state;
  ResetScoreTables(state.CurrentScore, state.TopScores4, state.TopScores5);
  ReadSaverSettings(state);
  state.TopScores5[4].Level = static_cast<std::int32_t>(size);  // a table the run changed
  SaveTopScores(state.TopScores4, state.TopScores5);

  const RegistryDocument saved = ParseRegistryText(store_input::ReadFile(store_input::StoreFile()));
  FUZZ_CHECK(!saved.Damaged);
  if (stored.Damaged && !text.empty())
    FUZZ_CHECK(store_input::ReadFile(store_input::StoreFolder() / "registry.reg.bad") == text);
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
