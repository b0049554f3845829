// The command line read into a run mode, and the window-handle conversion.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cmdline/savInit.h"

namespace {

// One row of the run-mode table. The arguments leave out the program name, so an empty list stands
// for a start without arguments. host is the expected HostWindow, which differs from 0 only in
// password and preview rows.
struct ModeCase {
  std::vector<std::string> arguments;
  int mode;
  WindowHandle host;
};

// A system of the Windows 95 family with a system directory and, maybe, MPR.DLL.
class PasswordSystem final : public SystemServices {
 public:
  // One recorded password change, kept by the system so that it can be read after the library
  // object is gone.
  struct Call {
    std::string provider;
    WindowHandle parent;
  };

  // loads decides whether LoadPasswordLibrary returns a library or null; hasExport decides whether
  // that library reports the change function.
  PasswordSystem(std::string directory, bool loads, bool hasExport)
      : directory_(std::move(directory)), loads_(loads), hasExport_(hasExport) {}

  bool IsNtFamily() const override { return false; }
  WindowHandle ForegroundWindow() const override { return foreground; }
  void SetForegroundWindow(WindowHandle) override {}
  std::string SystemDirectory() const override { return directory_; }
  std::unique_ptr<PasswordLibrary> LoadPasswordLibrary(const std::string& path) override {
    // The path is recorded before the outcome is chosen, so a failed load leaves an entry too, and
    // the row with loads false depends on it.
    loaded.push_back(path);
    if (!loads_) return nullptr;
    // The library keeps a reference to this system, so it must not outlive it.
    return std::make_unique<Library>(*this);
  }

  WindowHandle foreground = 0;
  std::vector<std::string> loaded;
  std::vector<Call> calls;

 private:
  // As a nested class it may read the private hasExport_ of the system it refers to.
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

// The rows run one after another without a reset, so they also show that each parse replaces the
// results of the last: "/a 0" must give host 0 although the row before it left 255.
TEST(CommandLine, RunModes) {
  // The letter after the first character picks the mode in either case. For c anything may follow
  // the letter, as in "/c:1234", but a and p must stand alone and need a second argument;
  // "/a:1234" and "/pa 1" fall back to the saver. In the byte rows "\x80" and "c" are separate
  // literals because c is a hex digit and would otherwise join the escape.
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
  // The foreground window at start is kept in the settings and saver modes only.
  PasswordSystem system("", false, false);
  // A value other than 0 tells a stored foreground window from a cleared CallerWindow.
  system.foreground = 4242;
  SetSystemServices(&system);
  for (const ModeCase& c : cases) {
    ParseCommandLine(c.arguments);
    std::string label;
    // The brackets make an empty argument visible: it prints as [], while an empty list prints
    // nothing.
    for (const std::string& a : c.arguments) label += "[" + a + "]";
    EXPECT_EQ(RunMode, c.mode) << label;
    EXPECT_EQ(HostWindow, c.host) << label;
    EXPECT_EQ(CallerWindow, c.mode == rmConfigure || c.mode == rmSaver ? 4242 : 0) << label;
  }
  // The registered system is a local of this test, so its pointer is withdrawn before the object
  // is destroyed.
  SetSystemServices(nullptr);
}

// Checks the seconds, the on/off choice and the error text of the idle options. Rows expecting 600
// follow rows that set 3, 86400 or 120, so every parse has to start again from the default.
TEST(CommandLine, IdleOptions) {
  struct IdleCase {
    std::vector<std::string> arguments;
    int mode;
    // A rejected number leaves the default of 600, but a good number followed by a surplus
    // argument has already been stored: "--idle 3 /s" fails with 3 seconds set.
    int seconds;
    bool autostart;
    const char* error;  // part of CommandLineError, "" when none
  };
  const IdleCase cases[] = {
      {{"--idle"}, rmIdle, 600, false, ""},
      {{"--idle", "3"}, rmIdle, 3, false, ""},
      {{"--idle", "86400"}, rmIdle, 86400, false, ""},
      {{"--idle", "0"}, rmUnknownOption, 600, false, "from 1 to 86400"},
      {{"--idle", "86401"}, rmUnknownOption, 600, false, "from 1 to 86400"},
      {{"--idle", "-5"}, rmUnknownOption, 600, false, "from 1 to 86400"},
      {{"--idle", "10m"}, rmUnknownOption, 600, false, "from 1 to 86400"},
      {{"--idle", "3", "/s"}, rmUnknownOption, 3, false, "unexpected argument /s"},
      {{"--idle-autostart", "on"}, rmIdleAutostart, 600, true, ""},
      {{"--idle-autostart", "on", "120"}, rmIdleAutostart, 120, true, ""},
      {{"--idle-autostart", "off"}, rmIdleAutostart, 600, false, ""},
      {{"--idle-autostart", "off", "120"}, rmUnknownOption, 600, false, "unexpected argument 120"},
      {{"--idle-autostart"}, rmUnknownOption, 600, false, "needs on or off"},
      {{"--idle-autostart", "yes"}, rmUnknownOption, 600, false, "needs on or off"},
      {{"-idle"}, rmSaver, 600, false, ""},  // one dash: the run-mode letters' table
  };
  for (const IdleCase& c : cases) {
    ParseCommandLine(c.arguments);
    std::string label;
    for (const std::string& a : c.arguments) label += "[" + a + "]";
    EXPECT_EQ(RunMode, c.mode) << label;
    // Only a part of the message is compared, so the wording around it can change without touching
    // the table.
    EXPECT_NE(CommandLineError.find(c.error), std::string::npos) << label << ": " << CommandLineError;
    if (c.mode != rmSaver) {
      EXPECT_EQ(Idle.Seconds, c.seconds) << label;
      EXPECT_EQ(Idle.Autostart, c.autostart) << label;
    }
  }
}

// A number may have leading spaces, a sign and a $ for hexadecimal; trailing characters, even a
// space, make it invalid. Failure writes 0 instead of keeping the previous handle.
TEST(CommandLine, HostWindowConversion) {
  // Hexadecimal may use all 32 bits, so $FFFFFFFF becomes -1, while decimal 2147483648 is one too
  // large and gives 0. The smallest int is written as -2147483647 - 1 because 2147483648 does not
  // fit an int literal.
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


// Follows the password mode from the argument to the library call: the path is built from the
// system directory, the library is loaded, and the call is made only if the export exists.
TEST(CommandLine, ChangePasswordAsksMprForTheSaverProviderWithTheHostWindow) {
  struct Case {
    const char* directory;
    bool loads, hasExport;
    // A backslash is inserted only where the directory lacks one: "C:\" gives C:\MPR.DLL, and an
    // empty directory gives the bare file name.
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
    // A new system for each row starts with empty records, so the counts below belong to this row
    // alone.
    PasswordSystem system(c.directory, c.loads, c.hasExport);
    SetSystemServices(&system);
    // $4D2 is 4*256 + 13*16 + 2 = 1234, the parent window expected below.
    ParseCommandLine({"/a", "$4D2"});
    ASSERT_EQ(RunMode, rmChangePassword);
    ChangePassword();
    SetSystemServices(nullptr);
    EXPECT_EQ(system.loaded, std::vector<std::string>{c.path}) << c.directory;
    // This has to be fatal on a mismatch, because calls[0] is read next.
    ASSERT_EQ(system.calls.size(), c.called ? 1u : 0u) << c.directory;
    if (c.called) {
      EXPECT_EQ(system.calls[0].provider, "SCRSAVE");
      EXPECT_EQ(system.calls[0].parent, 1234);
    }
  }
}

TEST(CommandLine, UnknownLongOptionIsNamed) {
  ParseCommandLine({"--bogus", "1"});
  EXPECT_NE(CommandLineError.find("unknown option --bogus"), std::string::npos) << CommandLineError;
  ParseCommandLine({"--size", "4"});
  EXPECT_NE(CommandLineError.find("-root"), std::string::npos)
      << "a hosted option alone says what it lacks: " << CommandLineError;
  // A valid command line must clear the message left by the failed parse before it.
  ParseCommandLine({"/s"});
  EXPECT_EQ(CommandLineError, "");
}

TEST(CommandLine, UsageTextNamesModesOptionsKeysAndStore) {
  const std::string text = UsageText("/home/u/.config/varnok-puzzle/registry.reg");
  for (const char* part : {"/c", "/s", "/p WINDOW", "/a WINDOW", "-root", "-window-id ID",
                           "-speed N", "-size 4|5", "--help", "--version",
                           "--idle [SECONDS]", "--idle-autostart on [SECONDS] | off", "XSCREENSAVER_WINDOW",
                           "Keys of the saver", "Keys of the game", "Esc",
                           "/home/u/.config/varnok-puzzle/registry.reg"})
    EXPECT_NE(text.find(part), std::string::npos) << part;
  std::size_t start = 0;
  // The length leaves out the line break and counts bytes, not characters. After the last break
  // start lies just behind it, so it equals the text size only when nothing follows that break.
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LE(end - start, 79u) << "wider than a terminal: " << text.substr(start, end - start);
  EXPECT_EQ(start, text.size()) << "the text ends with a line break";
  // With an empty store path the text has to say that settings are not kept.
  EXPECT_NE(UsageText("").find("not kept"), std::string::npos);
}

}  // namespace
