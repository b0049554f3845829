// The Linux side of the command line: the screen-saver daemon's hosted mode, and the
// built program's exit in the modes that need no display.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "savInit.h"

namespace {

// The screen-saver daemon's conventions: "-root" with the window in XSCREENSAVER_WINDOW,
// or "-window-id"; the options of its settings panel after the first argument.
TEST(CommandLine, HostedMode) {
  struct HostedCase {
    std::vector<std::string> arguments;
    const char* variable;  // XSCREENSAVER_WINDOW, or null
    std::uint32_t window;
    std::optional<int> speed;
    std::optional<int> size;
    const char* error;  // part of the message, or null when the line is good
  };
  const HostedCase cases[] = {
      {{"-root"}, nullptr, 0, {}, {}, nullptr},
      {{"--root"}, "0x1a00007", 0x1a00007, {}, {}, nullptr},
      {{"-root"}, "27262983", 27262983, {}, {}, nullptr},
      {{"-window-id", "0x400001"}, nullptr, 0x400001, {}, {}, nullptr},
      {{"--window-id", "1234"}, "0x99", 1234, {}, {}, nullptr},
      {{"-root", "-speed", "5", "-size", "4"}, nullptr, 0, 5, 4, nullptr},
      {{"-root", "--speed", "0", "--size", "5"}, nullptr, 0, 0, 5, nullptr},
      {{"-root", "-speed", "6"}, nullptr, 0, {}, {}, "-speed"},
      {{"-root", "-speed", "-1"}, nullptr, 0, {}, {}, "-speed"},
      {{"-root", "-speed"}, nullptr, 0, {}, {}, "-speed"},
      {{"-root", "-speed", "2x"}, nullptr, 0, {}, {}, "-speed"},
      {{"-root", "--size", "3"}, nullptr, 0, {}, {}, "--size"},
      {{"-root", "-fps"}, nullptr, 0, {}, {}, "-fps"},
      {{"-root", "/s"}, nullptr, 0, {}, {}, "/s"},
      {{"-window-id"}, nullptr, 0, {}, {}, "-window-id"},
      {{"-window-id", "0"}, nullptr, 0, {}, {}, "-window-id"},
      {{"-window-id", "0x"}, nullptr, 0, {}, {}, "-window-id"},
      {{"-window-id", "0x100000000"}, nullptr, 0, {}, {}, "-window-id"},
      {{"-window-id", "12abc"}, nullptr, 0, {}, {}, "-window-id"},
      {{"-root"}, "window", 0, {}, {}, "XSCREENSAVER_WINDOW"},
  };
  for (const HostedCase& c : cases) {
    std::string label;
    for (const std::string& a : c.arguments) label += "[" + a + "]";
    if (c.variable != nullptr) label += " XSCREENSAVER_WINDOW=" + std::string(c.variable);
    if (c.variable != nullptr) setenv("XSCREENSAVER_WINDOW", c.variable, 1);
    else unsetenv("XSCREENSAVER_WINDOW");
    ParseCommandLine(c.arguments);
    EXPECT_EQ(RunMode, rmHosted) << label;
    if (c.error != nullptr) {
      EXPECT_NE(Hosted.Error.find(c.error), std::string::npos) << label << ": " << Hosted.Error;
      continue;
    }
    EXPECT_EQ(Hosted.Error, "") << label;
    EXPECT_EQ(Hosted.Window, c.window) << label;
    EXPECT_EQ(Hosted.Speed, c.speed) << label;
    EXPECT_EQ(Hosted.BoardSize, c.size) << label;
  }
  unsetenv("XSCREENSAVER_WINDOW");
  // Only the first argument selects it; "-r..." elsewhere keeps the old table.
  ParseCommandLine({"-rooted"});
  EXPECT_EQ(RunMode, rmSaver);
  ParseCommandLine({"/s", "-root"});
  EXPECT_EQ(RunMode, rmSaver);
}

// A hosted command line that cannot be read: one line naming the option, exit code 2,
// before any display is needed.
TEST(CommandLine, BinaryRejectsBadHostedOptions) {
  const char* binary = std::getenv("SSAVER_BIN");
  if (binary == nullptr) GTEST_SKIP() << "SSAVER_BIN not set";
  for (const char* arguments : {"-root -speed 7", "-root -size 6", "-window-id zz", "-root -x"}) {
    const std::string command = "env -u DISPLAY timeout 10 '" + std::string(binary) + "' " +
                                arguments + " 2>&1 >/dev/null </dev/null | wc -l | grep -qx 1";
    EXPECT_EQ(std::system(command.c_str()), 0) << arguments << ": not one line on stderr";
    const std::string status = "env -u DISPLAY timeout 10 '" + std::string(binary) + "' " +
                               arguments + " 2>/dev/null </dev/null";
    const int result = std::system(status.c_str());
    EXPECT_TRUE(WIFEXITED(result) && WEXITSTATUS(result) == 2) << arguments;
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
