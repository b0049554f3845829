#pragma once
// The program's key in the registry of the Wine prefix the tests run in: emptied before
// each test, and filled from registry-export text (the Linux store's own format).

#include <gtest/gtest.h>

#include <string>

#include "platform/RegistryDocument.h"

inline constexpr const char* kProgramKey = "Software\\Varnok Puzzle";

// Removes the program's key with everything under it.
void RemoveProgramKey();

// Writes every key and value of `text` (REGEDIT4 lines) into the current user's
// registry, as `regedit /S` would.
void ImportRegistryText(const std::string& text);

class WineRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { RemoveProgramKey(); }
  void TearDown() override { RemoveProgramKey(); }

  // The program's key holding the given value lines.
  static void WriteKey(const std::string& valueLines) {
    RemoveProgramKey();
    ImportRegistryText("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Varnok Puzzle]\r\n" + valueLines);
  }
};
