// Store files people bring or the system leaves: Windows exports, links, special files,
// folders others may write, writers killed half-way, and where the store lives when the
// environment says little. Nothing is lost, nothing hangs, nothing outside the store is
// replaced.

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "TempStore.h"
#include "WrittenStore.h"
#include "platform/Registry.h"
#include "scores/TopScores.h"
#include "settings/Settings.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kKey = "Software\\Varnok Puzzle";

// Runs `body` in a child process that must end within `seconds`; what it reported, or
// why it failed ("timed out" when it hung).
std::string InChild(const std::function<std::string()>& body, unsigned seconds = 20) {
  int fds[2];
  if (::pipe(fds) != 0) return "pipe failed";
  const pid_t pid = ::fork();
  if (pid < 0) return "fork failed";
  if (pid == 0) {
    ::close(fds[0]);
    ::alarm(seconds);
    const std::string report = body();
    if (!report.empty() && ::write(fds[1], report.data(), report.size()) < 0) ::_exit(2);
    ::_exit(report.empty() ? 0 : 1);
  }
  ::close(fds[1]);
  std::string report;
  char buffer[256];
  ssize_t got;
  while ((got = ::read(fds[0], buffer, sizeof buffer)) > 0) report.append(buffer, got);
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) return "timed out";
  if (report.empty() && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
    return "child ended with status " + std::to_string(status);
  return report;
}

int ReadSpeed() {
  TRegistry registry;
  if (!registry.OpenKey(kKey, false)) return -1;
  try {
    return registry.ReadInteger("Speed");
  } catch (const ERegistryException&) {
    return -2;
  }
}

bool WriteSpeed(int speed) {
  TRegistry registry;
  if (!registry.OpenKey(kKey, true)) return false;
  try {
    registry.WriteInteger("Speed", speed);
  } catch (const ERegistryException&) {
    return false;
  }
  return true;
}

mode_t ModeOf(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? info.st_mode : 0;
}

std::set<std::string> FolderNames(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

std::string Utf16Le(const std::string& ascii) {
  std::string out = "\xFF\xFE";
  for (char ch : ascii) out += std::string{ch, '\0'};
  return out;
}

// Started as a program of its own with VARNOK_TEST_STORE_WRITER set, this test program
// writes that Speed into the store and ends, before any test runs: a writer to kill. With
// VARNOK_TEST_SETTINGS_WRITER set it stores that value as all four settings, as the
// settings dialog's OK does.
[[maybe_unused]] const bool kStoreWriterRun = [] {
  if (const char* speed = std::getenv("VARNOK_TEST_STORE_WRITER")) ::_exit(WriteSpeed(std::atoi(speed)) ? 0 : 1);
  if (const char* value = std::getenv("VARNOK_TEST_SETTINGS_WRITER")) {
    const int v = std::atoi(value);
    try {
      WriteConfigSettings({v, v, v != 0, v});
    } catch (const ERegistryException&) {
      ::_exit(1);
    }
    ::_exit(0);
  }
  return false;
}();

// Runs this test program as one of the writers above under strace, which kills it with
// SIGKILL at `step` (an strace injection, e.g. "rename:when=1"). The exit status.
int RunWriterKilledAt(const std::string& writer, const std::string& step) {
  char self[4096];
  const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return -1;
  self[length] = '\0';
  const std::string command = writer + " strace -f -qq -o /dev/null -e inject=" + step +
                              ":signal=SIGKILL '" + self + "'";
  return std::system(command.c_str());
}

bool StraceWorks() { return std::system("strace -o /dev/null true >/dev/null 2>&1") == 0; }

class StoreFileTest : public TempStoreTest {
 protected:
  fs::path Folder() const { return StoreFile().parent_path(); }
};

// A file exported by regedit of Windows is the store: its values, top scores included,
// are read and kept; the next write stores REGEDIT4 and keeps no damaged copy. A damaged
// export is kept aside byte for byte, as any damaged store.
TEST_F(StoreFileTest, WindowsExportIsReadAndRewrittenAsRegedit4) {
  std::string score5 = "hex:02,00,00,00,2c,01,00,00,03,45,76,61";
  for (int i = 12; i < 160; ++i) score5 += ",00";
  const std::string exported = Utf16Le(
      "Windows Registry Editor Version 5.00\r\n\r\n"
      "[HKEY_CURRENT_USER\\Software\\Varnok Puzzle]\r\n"
      "\"Speed\"=dword:00000004\r\n"
      "\"Score5\"=" + score5 + "\r\n\r\n");
  WriteStore(exported);
  PuzzleState state;
  ReadSaverSettings(state);
  EXPECT_EQ(state.StepDelay, 60);
  EXPECT_EQ(state.TopScores5[0].Level, 2);
  EXPECT_EQ(ScoreNameBytes(state.TopScores5[0]), "Eva");

  ASSERT_NO_THROW(WriteConfigSettings({1, 1, true, 0}));
  const std::string written = ReadFile(StoreFile());
  EXPECT_EQ(written.rfind("REGEDIT4\r\n", 0), 0u);
  EXPECT_NE(written.find("\"Score5\"=hex:02,00,00,00,2c,01"), std::string::npos);
  EXPECT_FALSE(fs::exists(StoreFile().string() + ".bad"));

  const std::string damaged = exported.substr(0, exported.size() - 1);  // cut in a character
  WriteStore(damaged);
  EXPECT_EQ(ReadSpeed(), 4);
  ASSERT_TRUE(WriteSpeed(2));
  EXPECT_EQ(ReadFile(StoreFile().string() + ".bad"), damaged);
}

// A store the program wrote (fixtures/written.reg), imported into Wine's registry with
// `wine regedit /S written.reg` and exported again with `wine regedit /E export.reg
// "HKEY_CURRENT_USER\Software\Varnok Puzzle"` (fixtures/regedit-export.reg, UTF-16LE):
// the export holds the same values, and the saver reads its settings and top scores from it.
TEST_F(StoreFileTest, RegeditExportOfAWrittenStoreHoldsTheSameValues) {
  const std::string fixtures = VARNOK_TEST_FIXTURES;
  const RegistryDocument written = ParseRegistryText(ReadFile(fixtures + "/written.reg"));
  const std::string exported = ReadFile(fixtures + "/regedit-export.reg");
  ASSERT_EQ(exported.substr(0, 2), "\xFF\xFE");
  const RegistryDocument read = ParseRegistryText(exported);
  EXPECT_FALSE(read.Damaged);
  ASSERT_EQ(written.Keys.size(), 1u);
  ASSERT_EQ(read.Keys.size(), 1u);
  EXPECT_EQ(read.Keys[0].Path, written.Keys[0].Path);
  EXPECT_EQ(read.Keys[0].Values.size(), written.Keys[0].Values.size());
  for (const RegistryValue& value : written.Keys[0].Values) {
    const RegistryValue* same = read.FindValue(written.Keys[0].Path, value.Name);
    ASSERT_NE(same, nullptr) << value.Name;
    EXPECT_EQ(same->Type, value.Type) << value.Name;
    EXPECT_EQ(same->Data, value.Data) << value.Name;
  }

  WriteStore(exported);
  ExpectTheSaverReadsTheWrittenStore();
}

// A registry.reg that links to a file kept elsewhere is written through: the link stays,
// its target gets the values, and a kept damaged copy is a file of its own.
TEST_F(StoreFileTest, LinkedStoreIsWrittenThroughTheLink) {
  const fs::path dotfiles = root_ / "dotfiles";
  fs::create_directories(dotfiles);
  fs::create_directories(Folder());
  std::ofstream(dotfiles / "varnok.reg", std::ios::binary)
      << "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Varnok Puzzle]\r\n\"Speed\"=dword:00000001\r\n";
  fs::create_symlink("../dotfiles/varnok.reg", StoreFile());

  EXPECT_EQ(ReadSpeed(), 1);
  ASSERT_TRUE(WriteSpeed(3));
  EXPECT_TRUE(S_ISLNK(ModeOf(StoreFile()))) << "the link is kept";
  EXPECT_EQ(ReadSpeed(), 3);
  EXPECT_NE(ReadFile(dotfiles / "varnok.reg").find("\"Speed\"=dword:00000003"), std::string::npos);
  EXPECT_EQ(FolderNames(dotfiles), std::set<std::string>{"varnok.reg"}) << "no temporary file left";
  EXPECT_EQ(FolderNames(Folder()), std::set<std::string>{"registry.reg"});

  std::ofstream(dotfiles / "varnok.reg", std::ios::binary | std::ios::trunc) << "garbage\n";
  ASSERT_TRUE(WriteSpeed(4));
  const fs::path kept = StoreFile().string() + ".bad";
  EXPECT_TRUE(S_ISREG(ModeOf(kept))) << "a copy, not a link";
  EXPECT_EQ(ModeOf(kept) & 0777, 0600u);
  EXPECT_EQ(ReadFile(kept), "garbage\n");
  EXPECT_TRUE(S_ISLNK(ModeOf(StoreFile())));
  EXPECT_EQ(ReadSpeed(), 4);

  // A link to nowhere yet: the write makes its target; a loop of links is no store.
  fs::remove(dotfiles / "varnok.reg");
  ASSERT_TRUE(WriteSpeed(5));
  EXPECT_TRUE(S_ISLNK(ModeOf(StoreFile())));
  EXPECT_EQ(ReadSpeed(), 5);
  fs::remove(StoreFile());
  fs::create_symlink("registry.reg", StoreFile());
  EXPECT_EQ(InChild([] { return ReadSpeed() == -1 && !WriteSpeed(1) ? "" : "a loop was used"; }), "");
}

// What is no regular file of sane size is a store that cannot be read: the missing-key
// path for readers, a failed write for writers; it is never read to its end, waited on,
// or replaced.
TEST_F(StoreFileTest, SpecialAndHugeFilesAreAStoreThatCannotBeRead) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
    bool isRegularFile;
  };
  const Case cases[] = {
      {"a FIFO", [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }, false},
      {"a link to /dev/zero", [](const fs::path& at) { fs::create_symlink("/dev/zero", at); }, false},
      {"a folder", [](const fs::path& at) { fs::create_directory(at); }, false},
      {"a file over 16 MB",
       [](const fs::path& at) {
         std::ofstream out(at, std::ios::binary);
         out << "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Varnok Puzzle]\r\n";
         out << "\"Speed\"=dword:00000001\r\n" << std::string(16 * 1024 * 1024, ';');
       },
       true},
  };
  for (const Case& c : cases) {
    fs::remove_all(Folder());
    fs::create_directories(Folder());
    c.make(StoreFile());
    const std::string report = InChild([] {
      PuzzleState state;
      ReadSaverSettings(state);
      if (state.StepDelay != 100) return std::string("the saver read a setting");
      if (ReadConfigSettings().Speed != 2) return std::string("the dialog read a setting");
      try {
        WriteConfigSettings({5, 1, true, 1});
        return std::string("the settings were written");
      } catch (const ERegistryException&) {
      }
      UnsavedScores unsaved;
      NoteNewTopScore(unsaved, 4, ScoreEntry{1, 1});
      if (SaveTopScores(unsaved)) return std::string("the scores were written");
      return std::string();
    });
    EXPECT_EQ(report, "") << c.what;
    EXPECT_EQ(S_ISREG(ModeOf(StoreFile())), c.isRegularFile) << c.what << " is left as it was";
    EXPECT_EQ(FolderNames(Folder()), std::set<std::string>{"registry.reg"}) << c.what;
  }
}

// Without HOME or with a relative XDG_CONFIG_HOME the store is still under the user's
// home folder, never under the current folder, even one that no longer exists.
TEST_F(StoreFileTest, StoreLivesUnderTheHomeFromThePasswordDatabase) {
  EXPECT_EQ(InChild([]() -> std::string {
              const passwd* user = ::getpwuid(::geteuid());
              if (user == nullptr) return "no password entry for this user";
              const fs::path fromDatabase = fs::path(user->pw_dir) / ".config/varnok-puzzle/registry.reg";
              struct Case {
                const char* xdg;
                const char* home;
                fs::path expected;
              };
              const Case cases[] = {
                  {"/cfg", "/h", "/cfg/varnok-puzzle/registry.reg"},
                  {"cfg", "/h", "/h/.config/varnok-puzzle/registry.reg"},  // relative: ignored
                  {nullptr, "/h", "/h/.config/varnok-puzzle/registry.reg"},
                  {nullptr, nullptr, fromDatabase},
                  {"", "", fromDatabase},
                  {"cfg", "h", fromDatabase},
              };
              char gone[] = "/tmp/varnok-gone-XXXXXX";
              if (!::mkdtemp(gone) || ::chdir(gone) != 0 || ::rmdir(gone) != 0) return "no folder to lose";
              for (const Case& c : cases) {
                c.xdg ? ::setenv("XDG_CONFIG_HOME", c.xdg, 1) : ::unsetenv("XDG_CONFIG_HOME");
                c.home ? ::setenv("HOME", c.home, 1) : ::unsetenv("HOME");
                const fs::path got = RegistryFileStore::DefaultPath();
                if (got != c.expected) return "got " + got.string() + " instead of " + c.expected.string();
              }
              PuzzleState state;
              ReadSaverSettings(state);  // must not throw with the current folder gone
              return {};
            }),
            "");
}

TEST_F(StoreFileTest, UserWithoutAHomeHasAStoreThatCannotBeOpened) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to become a user without a password entry";
  EXPECT_EQ(InChild([]() -> std::string {
              constexpr uid_t kNoSuchUser = 54321;
              if (::getpwuid(kNoSuchUser) != nullptr) return "";  // taken here: nothing to test
              if (::setgid(kNoSuchUser) != 0 || ::setuid(kNoSuchUser) != 0) return "cannot change user";
              ::unsetenv("XDG_CONFIG_HOME");
              ::unsetenv("HOME");
              if (!RegistryFileStore::DefaultPath().empty()) return "a store without a home";
              TRegistry registry;
              if (registry.OpenKey(kKey, true)) return "the key opened";
              PuzzleState state;
              ReadSaverSettings(state);
              return state.StepDelay == 100 ? "" : "settings from nowhere";
            }),
            "");
}

// Folders the store makes are the user's alone; our own folder is tightened when others
// may write it, another user's folder is left alone.
TEST_F(StoreFileTest, FoldersAreForTheUserAlone) {
  const fs::path base = root_ / "new" / "config";
  setenv("XDG_CONFIG_HOME", base.c_str(), 1);
  ::umask(022);
  ASSERT_TRUE(WriteSpeed(1));
  for (const fs::path& folder : {root_ / "new", base, base / "varnok-puzzle"})
    EXPECT_EQ(ModeOf(folder) & 0777, 0700u) << folder;

  fs::permissions(base / "varnok-puzzle", fs::perms::all);
  EXPECT_EQ(ReadSpeed(), 1);
  EXPECT_EQ(ModeOf(base / "varnok-puzzle") & 0777, 0700u) << "tightened when read";
  fs::permissions(base / "varnok-puzzle", fs::perms::all);
  ASSERT_TRUE(WriteSpeed(2));
  EXPECT_EQ(ModeOf(base / "varnok-puzzle") & 0777, 0700u) << "tightened when written";

  if (::geteuid() == 0) {
    ASSERT_EQ(::chown((base / "varnok-puzzle").c_str(), 65534, 65534), 0);
    fs::permissions(base / "varnok-puzzle", fs::perms::all);
    EXPECT_EQ(ReadSpeed(), 2);
    EXPECT_EQ(ModeOf(base / "varnok-puzzle") & 0777, 0777u) << "another user's folder";
  }
}

// A writer killed between its temporary file and the rename leaves that file behind;
// the next writer, holding the lock, removes it.
TEST_F(StoreFileTest, StaleTemporaryFilesAreRemovedByTheNextWrite) {
  ASSERT_TRUE(WriteSpeed(1));
  std::ofstream(Folder() / ".registry.reg.Ab12Cd") << "REGEDIT4\r\n";
  fs::permissions(Folder() / ".registry.reg.Ab12Cd", fs::perms::owner_read | fs::perms::owner_write);
  std::ofstream(Folder() / ".registry.reg.backup") << "a file of the user's own";
  fs::permissions(Folder() / ".registry.reg.backup", fs::perms::owner_read | fs::perms::owner_write |
                                                         fs::perms::group_read | fs::perms::others_read);
  std::ofstream(Folder() / "notes.txt") << "mine";
  ASSERT_TRUE(WriteSpeed(2));
  EXPECT_EQ(FolderNames(Folder()),
            (std::set<std::string>{"registry.reg", ".registry.reg.backup", "notes.txt"}));
}

// Damaged copies: the newest ten are kept, the same damage is kept once, and however many
// there were, the store can still be written.
TEST_F(StoreFileTest, DamagedCopiesAreBounded) {
  fs::create_directories(Folder());
  std::ofstream(StoreFile().string() + ".bad") << "first";
  for (int n = 2; n <= 99; ++n) std::ofstream(StoreFile().string() + ".bad." + std::to_string(n)) << n;
  WriteStore("damage A\n");
  ASSERT_TRUE(WriteSpeed(1)) << "a 100th copy";
  WriteStore("damage A\n");
  ASSERT_TRUE(WriteSpeed(2));
  WriteStore("damage B\n");
  ASSERT_TRUE(WriteSpeed(3));

  std::set<std::string> expected{"registry.reg"};  // and the newest ten copies
  for (int n = 92; n <= 101; ++n) expected.insert("registry.reg.bad." + std::to_string(n));
  EXPECT_EQ(FolderNames(Folder()), expected);
  EXPECT_EQ(ReadFile(StoreFile().string() + ".bad.100"), "damage A\n");
  EXPECT_EQ(ReadFile(StoreFile().string() + ".bad.101"), "damage B\n");
  EXPECT_EQ(ReadSpeed(), 3);
}

// A writer killed at each step of its write: the store reads back whole, old or new, and
// the next write leaves nothing of the killed one behind.
TEST_F(StoreFileTest, WriterKilledAtEachStepLeavesTheStoreWhole) {
  if (!StraceWorks()) GTEST_SKIP() << "strace is missing or cannot trace here (scripts/setup.sh installs it)";
  const char* steps[] = {
      "flock:when=1",                             // before taking the lock
      "write:when=1",                             // the temporary file made, still empty
      "fsync:when=1",                             // written, not yet on disk
      "rename,renameat,renameat2:when=1",         // on disk, not yet the store
      "fsync:when=2",                             // the store replaced, the folder not synced
  };
  // A store of another mode: the temporary file already has that mode when the kill lands.
  for (const fs::perms mode : {fs::perms::owner_read | fs::perms::owner_write,
                               fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read}) {
    for (const char* step : steps) {
      ASSERT_TRUE(WriteSpeed(1));
      fs::permissions(StoreFile(), mode);
      const int status = RunWriterKilledAt("VARNOK_TEST_STORE_WRITER=2", step);
      EXPECT_NE(status, 0) << step << ": the writer was not killed";
      const std::string text = ReadFile(StoreFile());
      EXPECT_FALSE(ParseRegistryText(text).Damaged) << step;
      const int speed = ReadSpeed();
      EXPECT_TRUE(speed == 1 || speed == 2) << step << ": " << speed;
      ASSERT_TRUE(WriteSpeed(3));
      EXPECT_EQ(FolderNames(Folder()), std::set<std::string>{"registry.reg"}) << step;
    }
  }
}

// The settings dialog's OK killed at any point of its save: the four settings read back
// all old or all new, never some of each.
TEST_F(StoreFileTest, SettingsSaveKilledAtAnyStepLeavesAllFourOldOrAllFourNew) {
  if (!StraceWorks()) GTEST_SKIP() << "strace is missing or cannot trace here (scripts/setup.sh installs it)";
  std::vector<std::string> steps;
  for (int n = 1; n <= 4; ++n) {
    for (const char* call : {"flock", "write", "fsync", "rename,renameat,renameat2"})
      steps.push_back(std::string(call) + ":when=" + std::to_string(n));
  }
  for (const std::string& step : steps) {
    ASSERT_NO_THROW(WriteConfigSettings({0, 0, false, 0}));
    const int status = RunWriterKilledAt("VARNOK_TEST_SETTINGS_WRITER=1", step);
    const ConfigSettings stored = ReadConfigSettings();
    const int sum = stored.Speed + stored.Number + (stored.Sound ? 1 : 0) + stored.Language;
    EXPECT_TRUE(sum == 0 || sum == 4) << step << " (exit status " << status << "): Speed " << stored.Speed
                                      << ", Number " << stored.Number << ", Sound " << stored.Sound
                                      << ", Language " << stored.Language;
  }
  EXPECT_NO_THROW(WriteConfigSettings({0, 0, false, 0}));
  EXPECT_EQ(FolderNames(Folder()), std::set<std::string>{"registry.reg"});
}

// A write that would make the store larger than the size the reader takes is refused as
// any failed write is: the caller is told, the file stays as it was, and what it holds is
// still read.
TEST_F(StoreFileTest, WriteThatWouldPassTheSizeLimitIsRefused) {
  RegistryDocument full;
  full.SetValue("HKEY_CURRENT_USER\\Software\\Varnok Puzzle", {"Speed", REG_DWORD, {4, 0, 0, 0}, {}});
  full.Keys[0].Comments.assign(1, ";");
  const std::size_t bare = FormatRegistryText(full).size();
  const std::size_t limit = RegistryFileStore::kMaxFileSize;
  // Comment lines of 1,000 characters, the last one of the length that fills the limit.
  std::vector<std::string>& comments = full.Keys[0].Comments;
  comments.clear();
  std::size_t size = bare - 3;  // without the one comment line ";" and its line end
  while (size + 1002 + 1002 < limit) {
    comments.push_back(";" + std::string(999, 'x'));
    size += 1002;
  }
  comments.push_back(";" + std::string(limit - size - 3, 'x'));
  WriteStore(FormatRegistryText(full));
  ASSERT_EQ(fs::file_size(StoreFile()), limit);
  const std::string before = ReadFile(StoreFile());

  EXPECT_EQ(ReadSpeed(), 4) << "a store of exactly the limit is read";
  EXPECT_THROW(WriteConfigSettings({5, 1, true, 1}), ERegistryException);
  UnsavedScores unsaved;
  NoteNewTopScore(unsaved, 4, ScoreEntry{1, 1});
  EXPECT_FALSE(SaveTopScores(unsaved));
  StoreMissingTables();
  EXPECT_EQ(ReadFile(StoreFile()), before);
  EXPECT_EQ(FolderNames(Folder()), std::set<std::string>{"registry.reg"});
  EXPECT_EQ(ReadSpeed(), 4);
  // A write that keeps it within the limit still goes through.
  EXPECT_TRUE(WriteSpeed(5));
  EXPECT_EQ(ReadSpeed(), 5);
}

}  // namespace
