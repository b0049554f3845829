// The command line read into a run mode, and the window-handle conversion.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "savInit.h"

namespace {

struct ModeCase {
  std::vector<std::string> arguments;
  int mode;
  WindowHandle host;
};

TEST(CommandLine, RunModes) {
  const ModeCase cases[] = {
      {{}, rmDefault, 0},
      {{"/c"}, rmConfigure, 0},
      {{"/C"}, rmConfigure, 0},
      {{"/c:1234"}, rmConfigure, 0},
      {{"-config"}, rmConfigure, 0},
      {{"/s"}, rmSaver, 0},
      {{"/S"}, rmSaver, 0},
      {{"-s"}, rmSaver, 0},
      {{"xs"}, rmSaver, 0},
      {{"/q"}, rmSaver, 0},
      {{"/"}, rmSaver, 0},
      {{""}, rmSaver, 0},
      {{"/a"}, rmSaver, 0},
      {{"/p"}, rmSaver, 0},
      {{"/a:1234"}, rmSaver, 0},
      {{"/a", "1234"}, rmChangePassword, 1234},
      {{"/A", "$ff"}, rmChangePassword, 255},
      {{"/a", "0"}, rmChangePassword, 0},
      {{"/a", "abc"}, rmChangePassword, 0},
      {{"/p", "1234"}, rmPreview, 1234},
      {{"/p", "1234", "extra"}, rmPreview, 1234},
      {{"/pa", "1"}, rmSaver, 0},
  };
  for (const ModeCase& c : cases) {
    ParseCommandLine(c.arguments);
    std::string label;
    for (const std::string& a : c.arguments) label += "[" + a + "]";
    EXPECT_EQ(RunMode, c.mode) << label;
    EXPECT_EQ(HostWindow, c.host) << label;
    EXPECT_EQ(CallerWindow, 0) << label << ": Linux has no foreground window to return to";
  }
}

TEST(CommandLine, HostWindowConversion) {
  const std::pair<const char*, int> cases[] = {
      {"1234", 1234},         {"  42", 42},           {"+7", 7},
      {"-5", -5},             {"$1A", 26},            {"$FFFFFFFF", -1},
      {"-$10", -16},          {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"2147483648", 0},      {"$100000000", 0},      {"99999999999999999999", 0},
      {"12a", 0},             {"", 0},                {" ", 0},
      {"$", 0},               {"-", 0},               {"0x10", 0},
      {"12 ", 0},             {"1e3", 0},
  };
  for (const auto& [text, value] : cases) {
    ReadHostWindow(text);
    EXPECT_EQ(HostWindow, value) << "\"" << text << "\"";
  }
}

// The preview and password modes end at once, with no display needed.
TEST(CommandLine, BinaryEndsPreviewAndPasswordModesWithoutDisplay) {
  const char* binary = std::getenv("SSAVER_BIN");
  if (binary == nullptr) GTEST_SKIP() << "SSAVER_BIN not set";
  for (const char* arguments : {"/p 1234", "/a 0", "/a abc", "/a 1234"}) {
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY timeout 10 '" +
                                std::string(binary) + "' " + arguments + " </dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << arguments;
  }
}

}  // namespace
