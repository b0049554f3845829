// The two settings readers (saver and dialog), which agree on every stored value, and
// the dialog's writer, on every platform's store (StoreTest.h); on Linux also what the
// writer puts in the file and a store it cannot write.

#include <gtest/gtest.h>

#include <string>

#include "StoreTest.h"
#include "platform/Registry.h"
#include "settings/Settings.h"

namespace {

using SettingsTest = StoreTest;

struct ReaderCase {
  const char* stored;  // value lines under the key; nullptr: no key at all
  int speed, boardSize;
  bool sound;
  int language;
};

// The saver and the dialog read the same settings from the same store: the dialog opens
// on what the saver runs with.
TEST_F(SettingsTest, BothReadersGiveTheSettingsInForce) {
  const ReaderCase cases[] = {
      {nullptr, 2, 5, true, 0},
      {"", 2, 5, true, 0},
      {"\"Speed\"=dword:00000000\r\n", 0, 5, true, 0},
      {"\"Speed\"=dword:00000003\r\n", 3, 5, true, 0},
      {"\"Speed\"=dword:00000007\r\n", 5, 5, true, 0},
      {"\"Speed\"=dword:fffffffd\r\n", 0, 5, true, 0},
      {"\"Speed\"=\"3\"\r\n", 2, 5, true, 0},
      {"\"Speed\"=hex:03,00,00,00\r\n", 2, 5, true, 0},
      {"\"Number\"=dword:00000000\r\n", 2, 4, true, 0},
      {"\"Number\"=dword:00000001\r\n", 2, 5, true, 0},
      {"\"Number\"=dword:00000002\r\n", 2, 4, true, 0},
      {"\"Number\"=dword:ffffffff\r\n", 2, 4, true, 0},
      {"\"Number\"=\"1\"\r\n", 2, 5, true, 0},
      {"\"Sound\"=dword:00000005\r\n", 2, 5, true, 0},
      {"\"Sound\"=dword:00000000\r\n", 2, 5, false, 0},
      {"\"Language\"=dword:00000001\r\n", 2, 5, true, 1},
      {"\"Language\"=dword:00000002\r\n", 2, 5, true, 0},
      {"\"Language\"=dword:ffffffff\r\n", 2, 5, true, 0},
      // One unreadable value does not stop the reads after it.
      {"\"Speed\"=\"x\"\r\n\"Number\"=dword:00000000\r\n\"Sound\"=dword:00000000\r\n"
       "\"Language\"=dword:00000001\r\n",
       2, 4, false, 1},
  };
  for (const ReaderCase& c : cases) {
    const std::string label = c.stored ? c.stored : "(no key)";
    if (c.stored) WriteKey(c.stored);
    else RemoveProgramKey();

    PuzzleState state;
    ReadSaverSettings(state);
    EXPECT_EQ(state.StepDelay, StepDelayForSpeed(c.speed)) << label;
    EXPECT_EQ(state.BoardSize, c.boardSize) << label;
    EXPECT_EQ(state.SoundEnabled, c.sound) << label;
    EXPECT_EQ(state.Language, c.language) << label;

    const ConfigSettings dialog = ReadConfigSettings();
    EXPECT_EQ(dialog.Speed, c.speed) << label;
    EXPECT_EQ(dialog.Number, c.boardSize == 5 ? 1 : 0) << label;
    EXPECT_EQ(dialog.Sound, c.sound) << label;
    EXPECT_EQ(dialog.Language, c.language) << label;
  }
}

TEST(SettingsSpeed, StepDelayTable) {
  const int expected[] = {1000, 1000, 500, 100, 80, 60, 40, 40};
  for (int speed = -1; speed <= 6; ++speed) EXPECT_EQ(StepDelayForSpeed(speed), expected[speed + 1]);
}

TEST_F(SettingsTest, WriterCreatesTheKeyAndTheReadersReadItsValues) {
  ASSERT_NO_THROW(WriteConfigSettings({5, 1, false, 1}));
  PuzzleState state;
  ReadSaverSettings(state);
  EXPECT_EQ(state.StepDelay, 40);
  EXPECT_EQ(state.BoardSize, 5);
  EXPECT_FALSE(state.SoundEnabled);
  EXPECT_EQ(state.Language, 1);
  const ConfigSettings dialog = ReadConfigSettings();
  EXPECT_EQ(dialog.Speed, 5);
  EXPECT_EQ(dialog.Number, 1);
  EXPECT_FALSE(dialog.Sound);
  EXPECT_EQ(dialog.Language, 1);
}

#ifndef _WIN32
// The per-user file's own: the four values as the writer stores them, in their order,
// and a store folder that cannot be made.
TEST_F(SettingsTest, WriterStoresFourDwordsInTheFile) {
  ASSERT_NO_THROW(WriteConfigSettings({5, 1, false, 1}));
  const std::string text = ReadFile(StoreFile());
  EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\Varnok Puzzle]\r\n"
                      "\"Speed\"=dword:00000005\r\n"
                      "\"Number\"=dword:00000001\r\n"
                      "\"Sound\"=dword:00000000\r\n"
                      "\"Language\"=dword:00000001\r\n"),
            std::string::npos)
      << text;
}

TEST_F(SettingsTest, WriterReportsAKeyItCannotCreate) {
  const std::filesystem::path blocked = root_ / "blocked";
  std::ofstream(blocked) << "x";
  setenv("XDG_CONFIG_HOME", blocked.c_str(), 1);
  EXPECT_THROW(WriteConfigSettings({}), ERegistryException);
}
#endif

}  // namespace
