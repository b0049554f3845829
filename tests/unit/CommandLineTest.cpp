// The command line read into a run mode, and the window-handle conversion.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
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
      // Information and the GNU-style options; other first arguments keep the table.
      {{"--help"}, rmHelp, 0},
      {{"-h"}, rmHelp, 0},
      {{"--help", "/s"}, rmHelp, 0},
      {{"--version"}, rmVersion, 0},
      {{"-H"}, rmSaver, 0},
      {{"-help"}, rmSaver, 0},
      {{"--"}, rmSaver, 0},
      {{"--config"}, rmUnknownOption, 0},
      {{"--s"}, rmUnknownOption, 0},
      {{"--speed", "5"}, rmUnknownOption, 0},
      // The hosted options without a window option are no hosted mode.
      {{"-speed", "5"}, rmSaver, 0},
      {{"-size", "4"}, rmSaver, 0},
      {{"-rooted"}, rmSaver, 0},
      {{"/s", "-root"}, rmSaver, 0},
      {{"-s", "-root"}, rmSaver, 0},
      // The first character is removed whole, however many bytes it takes.
      {{"\u2013c"}, rmConfigure, 0},
      {{"\u2013C:1234"}, rmConfigure, 0},
      {{"\u00e9a", "1234"}, rmChangePassword, 1234},
      {{"\u2014p", "7"}, rmPreview, 7},
      {{"\U0001F600c"}, rmConfigure, 0},
      {{"\u00e9"}, rmSaver, 0},
      {{"\u00e9\u00e9"}, rmSaver, 0},
      // A continuation byte after a plain first character stays in the rest; a lead
      // byte whose sequence breaks off goes alone.
      {{"/\x80" "c"}, rmSaver, 0},
      {{"\xC3" "c"}, rmConfigure, 0},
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

// A system of the Windows 95 family with a system directory and, maybe, MPR.DLL.
class PasswordSystem final : public SystemServices {
 public:
  struct Call {
    std::string provider;
    WindowHandle parent;
  };

  PasswordSystem(std::string directory, bool loads, bool hasExport)
      : directory_(std::move(directory)), loads_(loads), hasExport_(hasExport) {}

  bool IsNtFamily() const override { return false; }
  WindowHandle ForegroundWindow() const override { return 0; }
  void SetForegroundWindow(WindowHandle) override {}
  std::string SystemDirectory() const override { return directory_; }
  std::unique_ptr<PasswordLibrary> LoadPasswordLibrary(const std::string& path) override {
    loaded.push_back(path);
    if (!loads_) return nullptr;
    return std::make_unique<Library>(*this);
  }

  std::vector<std::string> loaded;
  std::vector<Call> calls;

 private:
  class Library final : public PasswordLibrary {
   public:
    explicit Library(PasswordSystem& system) : system_(system) {}
    bool HasVerifyScreenSavePwd() const override { return false; }
    bool VerifyScreenSavePwd(WindowHandle) override { return false; }
    bool HasPwdChangePassword() const override { return system_.hasExport_; }
    void PwdChangePassword(const std::string& provider, WindowHandle parent) override {
      system_.calls.push_back({provider, parent});
    }

   private:
    PasswordSystem& system_;
  };

  std::string directory_;
  bool loads_;
  bool hasExport_;
};

TEST(CommandLine, ChangePasswordAsksMprForTheSaverProviderWithTheHostWindow) {
  struct Case {
    const char* directory;
    bool loads, hasExport;
    const char* path;
    bool called;
  };
  const Case cases[] = {
      {"C:\\WINDOWS\\SYSTEM", true, true, "C:\\WINDOWS\\SYSTEM\\MPR.DLL", true},
      {"C:\\", true, true, "C:\\MPR.DLL", true},
      {"", true, true, "MPR.DLL", true},
      {"C:\\WINDOWS\\SYSTEM", true, false, "C:\\WINDOWS\\SYSTEM\\MPR.DLL", false},
      {"C:\\WINDOWS\\SYSTEM", false, true, "C:\\WINDOWS\\SYSTEM\\MPR.DLL", false},
  };
  for (const Case& c : cases) {
    PasswordSystem system(c.directory, c.loads, c.hasExport);
    SetSystemServices(&system);
    ParseCommandLine({"/a", "$4D2"});
    ASSERT_EQ(RunMode, rmChangePassword);
    ChangePassword();
    SetSystemServices(nullptr);
    EXPECT_EQ(system.loaded, std::vector<std::string>{c.path}) << c.directory;
    ASSERT_EQ(system.calls.size(), c.called ? 1u : 0u) << c.directory;
    if (c.called) {
      EXPECT_EQ(system.calls[0].provider, "SCRSAVE");
      EXPECT_EQ(system.calls[0].parent, 1234);
    }
  }
}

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

TEST(CommandLine, UnknownLongOptionIsNamed) {
  ParseCommandLine({"--bogus", "1"});
  EXPECT_NE(CommandLineError.find("unknown option --bogus"), std::string::npos) << CommandLineError;
  ParseCommandLine({"--size", "4"});
  EXPECT_NE(CommandLineError.find("-root"), std::string::npos)
      << "a hosted option alone says what it lacks: " << CommandLineError;
  ParseCommandLine({"/s"});
  EXPECT_EQ(CommandLineError, "");
}

TEST(CommandLine, UsageTextNamesModesOptionsKeysAndStore) {
  const std::string text = UsageText("/home/u/.config/varnok-puzzle/registry.reg");
  for (const char* part : {"/c", "/s", "/p WINDOW", "/a WINDOW", "-root", "-window-id ID",
                           "-speed N", "-size 4|5", "--help", "--version", "XSCREENSAVER_WINDOW",
                           "Keys of the saver", "Keys of the game", "Esc",
                           "/home/u/.config/varnok-puzzle/registry.reg"})
    EXPECT_NE(text.find(part), std::string::npos) << part;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LE(end - start, 79u) << "wider than a terminal: " << text.substr(start, end - start);
  EXPECT_EQ(start, text.size()) << "the text ends with a line break";
  EXPECT_NE(UsageText("").find("not kept"), std::string::npos);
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
