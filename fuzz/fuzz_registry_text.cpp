// The registry file parser on any text (8-bit or UTF-16LE). What it reads, written out by
// the program, must read back as the same keys, values and comments, undamaged, and
// written again must not change: otherwise a user's edited file would lose or change
// values at the next write. Every key and value is found again by its path and name, in
// any case, also after a value was deleted.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "platform/RegistryDocument.h"

namespace {

void CheckSameDocument(const RegistryDocument& a, const RegistryDocument& b) {
  FUZZ_CHECK(a.Keys.size() == b.Keys.size());
  FUZZ_CHECK(a.TrailingComments == b.TrailingComments);
  for (std::size_t k = 0; k < a.Keys.size(); ++k) {
    const RegistryKey& keyA = a.Keys[k];
    const RegistryKey& keyB = b.Keys[k];
    FUZZ_CHECK(keyA.Path == keyB.Path);
    FUZZ_CHECK(keyA.Comments == keyB.Comments);
    FUZZ_CHECK(keyA.Values.size() == keyB.Values.size());
    for (std::size_t v = 0; v < keyA.Values.size(); ++v) {
      FUZZ_CHECK(keyA.Values[v].Name == keyB.Values[v].Name);
      FUZZ_CHECK(keyA.Values[v].Type == keyB.Values[v].Type);
      FUZZ_CHECK(keyA.Values[v].Data == keyB.Values[v].Data);
      FUZZ_CHECK(keyA.Values[v].Comments == keyB.Values[v].Comments);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const RegistryDocument parsed = ParseRegistryText(text);

  // Every key that was read is found again by its path; every value by its name.
  for (const RegistryKey& key : parsed.Keys) {
    FUZZ_CHECK(!key.Path.empty());
    FUZZ_CHECK(parsed.HasKey(key.Path));
    FUZZ_CHECK(parsed.FindKey(key.Path) == &key);
    for (const RegistryValue& value : key.Values)
      FUZZ_CHECK(parsed.FindValue(key.Path, value.Name) == &value);
  }

  // Names are found in any case, and deleting a value leaves every other one found.
  RegistryDocument changed = parsed;
  for (std::size_t k = 0; k < changed.Keys.size() && k < 4; ++k) {
    RegistryKey& key = changed.Keys[k];
    if (key.Values.empty()) continue;
    std::string upper = key.Values.back().Name;
    for (char& ch : upper) ch = (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch;
    FUZZ_CHECK(changed.FindValue(key.Path, upper) == &key.Values.back());
    const std::string gone = key.Values[key.Values.size() / 2].Name;
    const std::size_t before = key.Values.size();
    FUZZ_CHECK(changed.DeleteValue(key.Path, gone));
    FUZZ_CHECK(key.Values.size() == before - 1);
    FUZZ_CHECK(changed.FindValue(key.Path, gone) == nullptr);
    for (const RegistryValue& value : key.Values) FUZZ_CHECK(changed.FindValue(key.Path, value.Name) == &value);
  }

  const std::string written = FormatRegistryText(parsed);
  const RegistryDocument reread = ParseRegistryText(written);
  FUZZ_CHECK(!reread.Damaged);
  CheckSameDocument(parsed, reread);
  FUZZ_CHECK(FormatRegistryText(reread) == written);
  return 0;
}
