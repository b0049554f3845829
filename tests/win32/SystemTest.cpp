// The Win32 system services and sound output as Wine answers them.

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "platform/SystemServices.h"
#include "platform/win32/Win32SoundOutput.h"
#include "cmdline/savInit.h"

#include <windows.h>

namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

TEST(Win32System, PlatformAndSystemDirectory) {
  SystemServices& system = PlatformSystemServices();
  EXPECT_TRUE(system.IsNtFamily()) << "Wine says NT: the saver leaves without a password";
  const std::string directory = Lower(system.SystemDirectory());
  EXPECT_EQ(directory, "c:\\windows\\system32");
  EXPECT_EQ(Lower(SystemLibraryPath(system, "MPR.DLL")), "c:\\windows\\system32\\mpr.dll");
}

TEST(Win32System, PasswordLibrariesAsTheSystemHasThem) {
  struct Case {
    const char* library;
    bool loads, verify, change;
  };
  const Case cases[] = {
      {"PASSWORD.CPL", false, false, false},  // the Windows 95 family's library: not on NT
      {"MPR.DLL", true, false, true},
      {"KERNEL32.DLL", true, false, false},  // loads, has neither export
      {"NO-SUCH-LIBRARY.DLL", false, false, false},
  };
  SystemServices& system = PlatformSystemServices();
  for (const Case& c : cases) {
    const auto library = system.LoadPasswordLibrary(SystemLibraryPath(system, c.library));
    ASSERT_EQ(library != nullptr, c.loads) << c.library;
    if (!library) continue;
    EXPECT_EQ(library->HasVerifyScreenSavePwd(), c.verify) << c.library;
    EXPECT_EQ(library->HasPwdChangePassword(), c.change) << c.library;
    EXPECT_FALSE(library->VerifyScreenSavePwd(0)) << c.library << ": a missing export says no";
  }
}

// The system keeps the flag the saver sets and clears: SPI_GETSCREENSAVERRUNNING reads
// it back (Wine keeps it for its session; it does nothing more with it).
TEST(Win32System, SaverRunningFlagIsTakenBySystem) {
  const auto running = [] {
    BOOL flag = -1;
    EXPECT_TRUE(SystemParametersInfoA(SPI_GETSCREENSAVERRUNNING, 0, &flag, 0));
    return flag;
  };
  SystemServices& system = PlatformSystemServices();
  system.SetScreenSaverRunning(true);
  EXPECT_EQ(running(), TRUE);
  system.SetScreenSaverRunning(false);
  EXPECT_EQ(running(), FALSE);
}

// A tiny PCM WAVE image: 8 samples of silence.
std::vector<std::uint8_t> SilentWave() {
  std::vector<std::uint8_t> wave = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                    16, 0, 0, 0, 1, 0, 1, 0, 0x44, 0xac, 0, 0, 0x88, 0x58, 1, 0,
                                    2, 0, 16, 0, 'd', 'a', 't', 'a', 16, 0, 0, 0};
  wave.resize(wave.size() + 16, 0);
  wave[4] = static_cast<std::uint8_t>(wave.size() - 8);
  return wave;
}

// Plays where the system has a device, and says no where it has none.
TEST(Win32Sound, PlaysFromMemoryWhereThereIsADevice) {
  Win32SoundOutput output;
  const std::vector<std::uint8_t> wave = SilentWave();
  const bool device = output.HasDevice();
  EXPECT_EQ(device, waveOutGetNumDevs() > 0);
  const bool played = output.Play(wave, SoundFlag::Memory | SoundFlag::NoDefault);  // synchronous
  if (device) EXPECT_TRUE(played);
  else EXPECT_FALSE(played);
  output.Stop();
  const std::string missing = "no-such-sound.wav";
  EXPECT_FALSE(output.Play(std::span(reinterpret_cast<const std::uint8_t*>(missing.c_str()), missing.size() + 1),
                           SoundFlag::NoDefault))
      << "a file that is not there plays nothing";
}

}  // namespace
