// The Linux side of the command line: the screen-saver daemon's hosted mode, and the
// built program's answers and exit in the modes that need no display.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cmdline/savInit.h"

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
      // The settings program's preview: its options first, the window last, in hex.
      {{"-root", "-speed", "5", "-size", "5", "--window-id", "0x204C6B"}, "0x99", 0x204C6B, 5, 5, nullptr},
      // The daemon: the programs line as the user or the settings program wrote it.
      {{"-speed", "3", "-root"}, "0x1a00007", 0x1a00007, 3, {}, nullptr},
      {{"--size", "4", "--speed", "1", "--root"}, nullptr, 0, 1, 4, nullptr},
      {{"-size", "5", "-window-id", "4194305", "-speed", "0"}, nullptr, 4194305, 0, 5, nullptr},
      {{"--window-id", "0x10", "-root"}, "0x99", 0x10, {}, {}, nullptr},
      {{"-speed", "2", "-root", "-bogus"}, nullptr, 0, {}, {}, "-bogus"},
      {{"-speed", "-root"}, nullptr, 0, {}, {}, "-speed"},
      {{"-size", "4", "-root", "--window-id"}, nullptr, 0, {}, {}, "--window-id"},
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

struct BinaryRun {
  int status = -1;  // the exit status, -1 when the program did not exit
  std::string out, err;
};

std::string ReadWhole(const std::string& path) {
  std::string text;
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
      text.append(buffer, got);
    std::fclose(file);
  }
  return text;
}

// Runs the program with `arguments` and no display at all.
BinaryRun RunWithoutDisplay(const char* binary, const std::string& arguments,
                            const std::string& environment = "") {
  const std::string out = testing::TempDir() + "/command_line.out";
  const std::string err = testing::TempDir() + "/command_line.err";
  const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY " + environment +
                              " timeout 10 '" + binary + "' " + arguments + " >'" + out +
                              "' 2>'" + err + "' </dev/null";
  const int result = std::system(command.c_str());
  BinaryRun run;
  if (WIFEXITED(result)) run.status = WEXITSTATUS(result);
  run.out = ReadWhole(out);
  run.err = ReadWhole(err);
  return run;
}

// --help, --version and an unknown --word answer on the terminal before any display
// is looked for.
TEST(CommandLine, BinaryAnswersHelpVersionAndUnknownOptions) {
  const char* binary = std::getenv("SSAVER_BIN");
  if (binary == nullptr) GTEST_SKIP() << "SSAVER_BIN not set";
  for (const char* arguments : {"--help", "-h"}) {
    const BinaryRun run = RunWithoutDisplay(binary, arguments, "XDG_CONFIG_HOME=/nowhere/config");
    EXPECT_EQ(run.status, 0) << arguments;
    EXPECT_EQ(run.out, UsageText("/nowhere/config/varnok-puzzle/registry.reg")) << arguments;
    EXPECT_EQ(run.err, "") << arguments;
  }
  const BinaryRun version = RunWithoutDisplay(binary, "--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, VersionText() + "\n");
  EXPECT_TRUE(version.out.starts_with("varnok-puzzle ") && version.out.size() > 15) << version.out;
  for (const char* arguments : {"--bogus", "--config", "--speed 5"}) {
    const BinaryRun run = RunWithoutDisplay(binary, arguments);
    EXPECT_EQ(run.status, 2) << arguments;
    EXPECT_EQ(run.out, "") << arguments;
    EXPECT_TRUE(run.err.starts_with("varnok-puzzle: ") && run.err.ends_with("\n") &&
                run.err.find('\n') == run.err.size() - 1)
        << arguments << ": not one line: " << run.err;
  }
}

// An answer that cannot be written (a full disk) is an error, said on stderr, not a
// silent success.
TEST(CommandLine, BinaryFailsWhenItsAnswerCannotBeWritten) {
  const char* binary = std::getenv("SSAVER_BIN");
  if (binary == nullptr) GTEST_SKIP() << "SSAVER_BIN not set";
  const std::string err = testing::TempDir() + "/answer_not_written.err";  // its own: tests run side by side
  for (const char* arguments : {"--help", "-h", "--version"}) {
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY timeout 10 '" +
                                std::string(binary) + "' " + arguments + " >/dev/full 2>'" +
                                err + "' </dev/null";
    const int result = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(result) && WEXITSTATUS(result) == 1) << arguments << ": " << result;
    const std::string said = ReadWhole(err);
    EXPECT_TRUE(said.starts_with("varnok-puzzle: ") && said.find('\n') == said.size() - 1)
        << arguments << ": not one line: " << said;
  }
}

// The idle starter in a session that tells no idle time says so in one line and ends
// with 1; its autostart entry is written with the delay and this program's path, and
// removed again.
TEST(CommandLine, BinaryIdleStarterWithoutSessionAndItsAutostartEntry) {
  const char* binary = std::getenv("SSAVER_BIN");
  if (binary == nullptr) GTEST_SKIP() << "SSAVER_BIN not set";
  const BinaryRun idle = RunWithoutDisplay(binary, "--idle 5", "-u DBUS_SESSION_BUS_ADDRESS");
  EXPECT_EQ(idle.status, 1);
  EXPECT_TRUE(idle.err.starts_with("varnok-puzzle: ") && idle.err.find('\n') == idle.err.size() - 1)
      << idle.err;

  const std::string config = testing::TempDir() + "/idle-autostart-config";
  const std::string entry = config + "/autostart/varnok-puzzle-idle.desktop";
  std::remove(entry.c_str());
  const BinaryRun on = RunWithoutDisplay(binary, "--idle-autostart on 120", "XDG_CONFIG_HOME=" + config);
  EXPECT_EQ(on.status, 0) << on.err;
  const std::string text = ReadWhole(entry);
  EXPECT_NE(text.find("[Desktop Entry]\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nExec=" + std::string(binary) + " --idle 120\n"), std::string::npos) << text;
  const BinaryRun off = RunWithoutDisplay(binary, "--idle-autostart off", "XDG_CONFIG_HOME=" + config);
  EXPECT_EQ(off.status, 0) << off.err;
  EXPECT_EQ(ReadWhole(entry), "");
  EXPECT_NE(access(entry.c_str(), F_OK), 0) << "the entry is still there";
}

// The autostart entry is written only where it belongs: a link planted at a name the
// writer might use leads nowhere (its target stays as it was, a missing target stays
// missing), and two writers at the same instant each write a whole entry, one after the
// other, and both say so.
TEST(CommandLine, BinaryAutostartEntryResistsPlantedLinksAndConcurrentWriters) {
  const char* binary = std::getenv("SSAVER_BIN");
  if (binary == nullptr) GTEST_SKIP() << "SSAVER_BIN not set";
  namespace fs = std::filesystem;
  const fs::path config = testing::TempDir() + "/idle-autostart-attacks";
  const fs::path folder = config / "autostart";
  const fs::path entry = folder / "varnok-puzzle-idle.desktop";
  const fs::path victim = config / "victim";
  const fs::path nowhere = config / "elsewhere" / "made";
  const std::string environment = "XDG_CONFIG_HOME='" + config.string() + "'";
  // A whole entry for a delay of `seconds`: one entry, its comment and command agreeing.
  const auto Whole = [&](const std::string& text, int seconds) {
    const std::string delay = std::to_string(seconds);
    return text.starts_with("[Desktop Entry]\n") && text.rfind("[Desktop Entry]") == 0 &&
           text.find(" after " + delay + " seconds ") != std::string::npos &&
           text.find("\nExec=" + std::string(binary) + " --idle " + delay + "\n") != std::string::npos &&
           text.ends_with("\nX-GNOME-Autostart-enabled=true\n");
  };
  struct Case {
    const char* what;
    std::function<void()> plant;
    int rounds;
    bool together;  // "on 60" and "on 600" at the same instant
  };
  const Case cases[] = {
      {"a .new link to another file", [&] { fs::create_symlink(victim, entry.string() + ".new"); }, 1, false},
      {"a .new link to nowhere", [&] { fs::create_symlink(nowhere, entry.string() + ".new"); }, 1, false},
      {"two writers at once", [] {}, 25, true},
  };
  for (const Case& c : cases) {
    fs::remove_all(config);
    fs::create_directories(folder);
    fs::create_directories(nowhere.parent_path());
    std::ofstream(victim) << "precious\n";
    c.plant();
    const std::set<fs::path> planted = [&] {
      std::set<fs::path> names;
      for (const auto& at : fs::directory_iterator(folder)) names.insert(at.path());
      return names;
    }();
    for (int round = 0; round < c.rounds; ++round) {
      fs::remove(entry);
      const std::string run = "env -u DISPLAY -u WAYLAND_DISPLAY " + environment + " timeout 10 '" +
                              binary + "' --idle-autostart on ";
      const std::string command =
          c.together ? run + "60 >/dev/null & a=$!; " + run + "600 >/dev/null & b=$!; " +
                           "wait $a; ra=$?; wait $b; rb=$?; exit $((ra | rb))"
                     : run + "60 >/dev/null";
      const int result = std::system(command.c_str());
      const std::string text = ReadWhole(entry);
      std::set<fs::path> names;
      for (const auto& at : fs::directory_iterator(folder)) names.insert(at.path());
      std::set<fs::path> expected = planted;
      expected.insert(entry);
      const bool exited = WIFEXITED(result) && WEXITSTATUS(result) == 0;
      const bool whole = Whole(text, 60) || (c.together && Whole(text, 600));
      EXPECT_TRUE(exited) << c.what << ", round " << round;
      EXPECT_TRUE(whole) << c.what << ", round " << round << ": " << text;
      EXPECT_FALSE(fs::is_symlink(entry)) << c.what;
      EXPECT_EQ(names, expected) << c.what << ": nothing but the entry is added";
      if (!exited || !whole || names != expected) break;
    }
    EXPECT_EQ(ReadWhole(victim), "precious\n") << c.what;
    EXPECT_FALSE(fs::exists(nowhere)) << c.what;
  }

  // Root writing a user's entry (sudo -E) follows no link of another user's planting:
  // here the entry itself links to root's file. One line says so; nothing is written.
  if (::geteuid() == 0) {
    constexpr uid_t kNobody = 65534;
    fs::remove_all(config);
    fs::create_directories(folder);
    ASSERT_EQ(::chown(folder.c_str(), kNobody, kNobody), 0);
    std::ofstream(victim) << "precious\n";
    fs::create_symlink(victim, entry);
    ASSERT_EQ(::lchown(entry.c_str(), kNobody, kNobody), 0);
    const BinaryRun run = RunWithoutDisplay(binary, "--idle-autostart on 60", environment);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.starts_with("varnok-puzzle: ") && run.err.find("another user's") != std::string::npos &&
                run.err.find('\n') == run.err.size() - 1)
        << run.err;
    EXPECT_EQ(ReadWhole(victim), "precious\n");
    EXPECT_TRUE(fs::is_symlink(entry));
  }
  fs::remove_all(config);
}

// The entry's Exec line for programs installed under unusual folders: quoted when the
// path holds more than plain characters, with " ` $ \ escaped inside the quotes and %
// doubled, then the whole value escaped as a desktop entry's string (\ as \\, a newline as
// \n), so the line stays one line and gives the path back. desktop-file-validate, when
// installed, accepts each entry. The program runs from each folder through a hard link
// (or a copy), as /proc/self/exe then names that folder.
TEST(CommandLine, BinaryAutostartEntryQuotesUnusualInstallPaths) {
  const char* binary = std::getenv("SSAVER_BIN");
  if (binary == nullptr) GTEST_SKIP() << "SSAVER_BIN not set";
  namespace fs = std::filesystem;
  const fs::path base = fs::path(binary).parent_path() / "unusual-install-paths";
  fs::remove_all(base);
  const bool validator = std::system("command -v desktop-file-validate >/dev/null 2>&1") == 0;
  struct Case {
    std::string folder;  // under base
    std::string exec;    // the Exec line with <base> for base's path
  };
  const Case cases[] = {
      {"plain", "Exec=<base>/plain/varnok-puzzle --idle 60"},
      {"with space", "Exec=\"<base>/with space/varnok-puzzle\" --idle 60"},
      {"back\\slash", "Exec=\"<base>/back\\\\\\\\slash/varnok-puzzle\" --idle 60"},
      {"new\nline", "Exec=\"<base>/new\\nline/varnok-puzzle\" --idle 60"},
      {"tab\there", "Exec=\"<base>/tab\\there/varnok-puzzle\" --idle 60"},
      {"100%", "Exec=\"<base>/100%%/varnok-puzzle\" --idle 60"},
      {"%f", "Exec=\"<base>/%%f/varnok-puzzle\" --idle 60"},
      {"a\"b`c$d", "Exec=\"<base>/a\\\\\"b\\\\`c\\\\$d/varnok-puzzle\" --idle 60"},
      {"it's (x) & y; z", "Exec=\"<base>/it's (x) & y; z/varnok-puzzle\" --idle 60"},
  };
  for (const Case& c : cases) {
    const fs::path folder = base / c.folder;
    fs::create_directories(folder);
    const fs::path program = folder / "varnok-puzzle";
    std::error_code error;
    fs::create_hard_link(binary, program, error);
    if (error) fs::copy_file(binary, program, error);
    ASSERT_FALSE(error) << c.folder << ": " << error.message();
    const fs::path config = base / "config";
    fs::remove_all(config);
    const fs::path entry = config / "autostart" / "varnok-puzzle-idle.desktop";
    // The program's path handed to the shell as an argument of its own, whatever it holds.
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY XDG_CONFIG_HOME=\"$1\" timeout 10 \"$0\" "
                                "--idle-autostart on 60 >/dev/null";
    const auto quoted = [](const std::string& text) {
      std::string out = "'";
      for (char ch : text) out += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
      return out + "'";
    };
    const int result = std::system(("sh -c " + quoted(command) + " " + quoted(program.string()) + " " +
                                    quoted(config.string())).c_str());
    EXPECT_TRUE(WIFEXITED(result) && WEXITSTATUS(result) == 0) << c.folder;
    std::string expected = c.exec;
    expected.replace(expected.find("<base>"), 6, base.string());
    const std::string text = ReadWhole(entry);
    EXPECT_NE(text.find("\n" + expected + "\n"), std::string::npos) << c.folder << ":\n" << text;
    if (validator) {
      const std::string check = "desktop-file-validate " + quoted(entry.string()) + " 2>&1";
      std::string said;
      int status = -1;
      if (std::FILE* pipe = ::popen(check.c_str(), "r")) {
        char buffer[512];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) said.append(buffer, got);
        status = ::pclose(pipe);
      }
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0 && said.find("error") == std::string::npos)
          << c.folder << ": desktop-file-validate says: " << said;
    }
  }
  fs::remove_all(base);
  if (!validator) GTEST_SKIP() << "desktop-file-validate (desktop-file-utils) is not installed: the entries were not validated";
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
