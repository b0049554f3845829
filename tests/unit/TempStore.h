#pragma once
// A private registry store for one test: XDG_CONFIG_HOME points into a fresh temporary
// folder for the life of the fixture.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class TempStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/varnok-test-XXXXXX";
    root_ = mkdtemp(pattern);
    if (const char* old = getenv("XDG_CONFIG_HOME")) saved_ = old, hadSaved_ = true;
    setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
  }
  void TearDown() override {
    if (hadSaved_) setenv("XDG_CONFIG_HOME", saved_.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
    std::filesystem::remove_all(root_);
  }

  std::filesystem::path StoreFile() const { return root_ / "varnok-puzzle" / "registry.reg"; }

  // Writes the store file as given, creating its folder.
  void WriteStore(const std::string& text) const {
    std::filesystem::create_directories(StoreFile().parent_path());
    std::ofstream(StoreFile(), std::ios::binary) << text;
  }

  // A store with the program's key holding the given value lines.
  void WriteKey(const std::string& valueLines) const {
    WriteStore("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Varnok Puzzle]\r\n" + valueLines);
  }

  // The store without the program's key: here, no store at all.
  void RemoveProgramKey() const { std::filesystem::remove_all(StoreFile().parent_path()); }

  std::string ReadFile(const std::filesystem::path& file) const {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::filesystem::path root_;

 private:
  std::string saved_;
  bool hadSaved_ = false;
};
