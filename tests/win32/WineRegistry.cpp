/*
 * Empties and fills the program's key with direct registry calls, without going through TRegistry;
 * the text is parsed by the store's own reader.
 */
#include "WineRegistry.h"

#include <string_view>

#include <windows.h>

void RemoveProgramKey() { RegDeleteTreeA(HKEY_CURRENT_USER, kProgramKey); }

void ImportRegistryText(const std::string& text) {
  const RegistryDocument document = ParseRegistryText(text);
  ASSERT_FALSE(document.Damaged);
  constexpr std::string_view kRoot = "HKEY_CURRENT_USER\\";
  for (const RegistryKey& key : document.Keys) {
    // The root is cut off because the handle already stands for it. A failed ASSERT returns only
    // from this function, leaving earlier keys written.
    ASSERT_EQ(key.Path.substr(0, kRoot.size()), kRoot) << key.Path;
    HKEY handle = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, key.Path.substr(kRoot.size()).c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &handle, nullptr),
              ERROR_SUCCESS)
        << key.Path;
    for (const RegistryValue& value : key.Values)
      EXPECT_EQ(RegSetValueExA(handle, value.Name.c_str(), 0, value.Type, value.Data.data(),
                               static_cast<DWORD>(value.Data.size())),
                ERROR_SUCCESS)
          << value.Name;
    RegCloseKey(handle);
  }
}
