// Faults around the store file: a config folder that cannot be written, a full disk, the
// store locked by another process, a damaged file, and the settings dialog and the saver
// writing at the same moment. Each time nothing crashes or hangs, the store behaves as a
// missing key or a failed write, and the previous file is left exactly as it was.

#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "TempStore.h"
#include "platform/Registry.h"
#include "scores/TopScores.h"
#include "settings/Settings.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kKey = "Software\\Varnok Puzzle";
constexpr uid_t kNobody = 65534;

TopScoreTable Table(int level) {
  TopScoreTable table{};
  table[0].Level = level;
  table[0].Seconds = 60 * level;
  table[0].NameLength = 3;
  std::memcpy(table[0].Name, "Eva", 3);
  return table;
}

// Stores a result of `level4` for the 4x4 board and one of `level5` for the 5x5 board, as
// the win sequence does: on an empty store the tables then read Table(level4), Table(level5).
bool SaveResults(int level4, int level5) {
  UnsavedScores unsaved;
  NoteNewTopScore(unsaved, 4, Table(level4)[0]);
  NoteNewTopScore(unsaved, 5, Table(level5)[0]);
  return SaveTopScores(unsaved);
}

// A forked child that reports back one line: empty when all went well.
class Child {
 public:
  explicit Child(const std::function<std::string()>& body, std::optional<uid_t> user = {}) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(fds[0]);
      std::string report;
      if (user && (::setgid(*user) != 0 || ::setuid(*user) != 0)) report = "cannot change user";
      if (report.empty()) report = body();
      if (!report.empty() && ::write(fds[1], report.data(), report.size()) < 0) ::_exit(2);
      ::_exit(report.empty() ? 0 : 1);
    }
    ::close(fds[1]);
    fd_ = fds[0];
  }

  // Waits for the child; what it reported, or why it failed.
  std::string Wait() {
    if (pid_ <= 0) return "fork failed";
    std::string report;
    char buffer[256];
    ssize_t got;
    while ((got = ::read(fd_, buffer, sizeof buffer)) > 0) report.append(buffer, got);
    ::close(fd_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = 0;
    if (report.empty() && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
      report = "child ended with status " + std::to_string(status);
    return report;
  }

 private:
  pid_t pid_ = -1;
  int fd_ = -1;
};

// Takes the store's lock the way a writer does: on the folder.
int LockFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0 && ::flock(fd, LOCK_EX) != 0) return -1;
  return fd;
}

class StoreFaultTest : public TempStoreTest {
 protected:
  void TearDown() override {
    for (const fs::path& at : mounts_) ::umount2(at.c_str(), MNT_DETACH);
    TempStoreTest::TearDown();
  }

  // A store with all four settings and both tables, as the program writes it.
  void WriteFullStore() {
    ASSERT_NO_THROW(WriteConfigSettings({5, 1, false, 1}));
    SaveResults(7, 3);
    ASSERT_TRUE(fs::exists(StoreFile()));
    ASSERT_EQ(ReadConfigSettings().Speed, 5);
  }

  // A tmpfs of its own at `at` (the config folder itself), seen only by this test process (its own
  // mount namespace), so nothing stays mounted should the test die. False when mounting is not
  // permitted.
  bool MountTmpfs(const fs::path& at, const std::string& options) {
    static const bool privateMounts =
        ::unshare(CLONE_NEWNS) == 0 &&
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    fs::create_directories(at);
    if (!privateMounts || ::mount("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()) != 0)
      return false;
    mounts_.push_back(at);
    return true;
  }

  // Files in the store's folder besides the store itself (left-over temporary files).
  std::vector<std::string> StrayFiles() const {
    std::vector<std::string> stray;
    for (const auto& entry : fs::directory_iterator(StoreFile().parent_path()))
      if (entry.path() != StoreFile()) stray.push_back(entry.path().filename().string());
    return stray;
  }

  std::vector<fs::path> mounts_;
};

// What the program must do with a store it may read but not write (as WriteFullStore left
// it): every reader gets what is stored, every write the user asked for raises, the score
// save fails quietly, and nothing is written. Returns what went wrong.
std::string UseUnwritableStore() {
  PuzzleState state;
  ReadSaverSettings(state);
  if (state.StepDelay != 40 || state.BoardSize != 5 || state.SoundEnabled || state.Language != 1 ||
      state.TopScores4[0].Level != 7 || state.TopScores5[0].Level != 3)
    return "the saver did not read the store";
  const ConfigSettings shown = ReadConfigSettings();
  if (shown.Speed != 5 || shown.Number != 1 || shown.Sound || shown.Language != 1)
    return "the dialog did not read the store";
  const std::pair<const char*, std::function<void()>> userWrites[] = {
      {"the settings", [] { WriteConfigSettings({0, 0, true, 0}); }},
      {"the cleared tables", [] { ClearTopScores(); }},
  };
  for (const auto& [what, write] : userWrites) {
    try {
      write();
      return std::string(what) + " were reported stored";
    } catch (const ERegistryException&) {
    }
  }
  try {
    if (SaveResults(9, 9)) return "the scores were reported stored";
    StoreMissingTables();
  } catch (const std::exception& error) {
    return std::string("raised: ") + error.what();
  }
  TRegistry registry;
  if (registry.OpenKey("Software\\Another key", true)) return "a new key was made";
  return {};
}

// The same, and stderr holds one line for all of it: that nothing will be kept.
std::string UseUnwritableStoreSayingSoOnce() {
  char log[] = "/tmp/varnok-stderr-XXXXXX";
  const int fd = ::mkstemp(log);
  if (fd < 0 || ::dup2(fd, STDERR_FILENO) < 0) return "cannot catch stderr";
  std::string report = UseUnwritableStore();
  UseUnwritableStore();  // a second round says nothing more
  std::string said(4096, '\0');
  said.resize(std::max<ssize_t>(0, ::pread(fd, said.data(), said.size(), 0)));
  ::close(fd);
  ::unlink(log);
  if (report.empty() && (std::count(said.begin(), said.end(), '\n') != 1 ||
                         said.find("will not be kept") == std::string::npos))
    report = "stderr: " + said;
  return report;
}

TEST_F(StoreFaultTest, ReadOnlyFolderOrFileIsReadAndLeftAsItWas) {
  // The user's own folder or file without write permission. The mode decides, not what
  // the system would let the runner do: root, whom no permission stops, leaves its own
  // read-only store alone as well. As root the files are also handed to an ordinary user
  // who runs the program in a child process (handing files away needs root).
  std::vector<std::optional<uid_t>> runners = {std::nullopt};
  if (::geteuid() == 0) runners.push_back(kNobody);
  for (const std::optional<uid_t> runner : runners) {
    for (const bool folderReadOnly : {true, false}) {
      WriteFullStore();
      const std::string before = ReadFile(StoreFile());
      if (runner) {
        for (const fs::path& p : {root_, StoreFile().parent_path(), StoreFile()})
          ASSERT_EQ(::chown(p.c_str(), *runner, *runner), 0);
      }
      const fs::path readOnly = folderReadOnly ? StoreFile().parent_path() : StoreFile();
      fs::permissions(readOnly, folderReadOnly ? fs::perms::owner_read | fs::perms::owner_exec
                                               : fs::perms::owner_read);
      EXPECT_EQ(Child(UseUnwritableStoreSayingSoOnce, runner).Wait(), "")
          << (folderReadOnly ? "read-only folder" : "read-only file") << (runner ? " of nobody" : "");
      fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_write |
                                    (folderReadOnly ? fs::perms::owner_exec : fs::perms::none));
      EXPECT_EQ(ReadFile(StoreFile()), before);
      EXPECT_TRUE(StrayFiles().empty());
      if (runner) {
        for (const fs::path& p : {root_, StoreFile().parent_path(), StoreFile()})
          ASSERT_EQ(::chown(p.c_str(), 0, 0), 0);
      }
    }
  }
}

// A replaced store keeps the permissions its owner gave it, and when root writes
// another user's store, that user keeps it.
TEST_F(StoreFaultTest, ReplacedStoreKeepsItsModeAndOwner) {
  struct Case {
    mode_t mode;
    uid_t owner;  // kept as its group too
  };
  std::vector<Case> cases = {{0600, ::geteuid()}, {0644, ::geteuid()}, {0640, ::geteuid()},
                             {0664, ::geteuid()}};
  if (::geteuid() == 0) cases.push_back({0640, kNobody});
  for (const Case& c : cases) {
    WriteFullStore();
    ASSERT_EQ(::chown(StoreFile().c_str(), c.owner, c.owner), 0);
    ASSERT_EQ(::chmod(StoreFile().c_str(), c.mode), 0);
    for (const std::function<void()>& write :
         {std::function<void()>([] { WriteConfigSettings({2, 0, true, 0}); }),
          std::function<void()>([] { SaveResults(8, 8); })}) {
      ASSERT_NO_THROW(write());
      struct stat info {};
      ASSERT_EQ(::stat(StoreFile().c_str(), &info), 0);
      EXPECT_EQ(info.st_mode & 07777, c.mode) << std::oct << c.mode;
      EXPECT_EQ(info.st_uid, c.owner) << std::oct << c.mode;
      EXPECT_EQ(info.st_gid, c.owner) << std::oct << c.mode;
    }
    EXPECT_EQ(ReadConfigSettings().Speed, 2);
    EXPECT_TRUE(StrayFiles().empty());
  }
}

// Root (sudo -E) writing a user's store follows that user's own links, and no other:
// a link the user does not own, or one that leads to a file or folder that is not the
// user's, is written through by no one; one line on stderr says so and nothing changes.
TEST_F(StoreFaultTest, RootWritesThroughNoLinkToAnotherUsersFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "handing files to another user needs root";
  const uid_t user = kNobody;
  const fs::path folder = StoreFile().parent_path();
  const fs::path theirs = root_ / "theirs";  // the user's own folder elsewhere
  const fs::path system = root_ / "system";  // root's
  struct Case {
    const char* what;
    std::vector<std::pair<fs::path, uid_t>> links;  // from the store on, each to the next, and its owner
    fs::path target;
    std::optional<uid_t> targetOwner;  // nothing: the target does not exist
    bool written;
  };
  const Case cases[] = {
      {"the user's link to the user's file", {{StoreFile(), user}}, theirs / "varnok.reg", user, true},
      {"the user's link to a new file of the user's", {{StoreFile(), user}}, theirs / "new.reg", {}, true},
      {"the user's link to root's file", {{StoreFile(), user}}, system / "passwd", 0, false},
      {"the user's link to a new file in root's folder", {{StoreFile(), user}}, system / "new.reg", {}, false},
      {"root's link, not the user's, to the user's file", {{StoreFile(), 0}}, theirs / "varnok.reg", user, false},
      {"the user's links, the last to root's file",
       {{StoreFile(), user}, {theirs / "hop", user}}, system / "passwd", 0, false},
      {"the user's link to the user's file in root's folder", {{StoreFile(), user}}, system / "users.reg", user, false},
  };
  const std::string stored = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Varnok Puzzle]\r\n\"Speed\"=dword:00000001\r\n";
  for (const Case& c : cases) {
    fs::remove_all(folder);
    fs::remove_all(theirs);
    fs::remove_all(system);
    for (const fs::path& at : {folder, theirs, system}) fs::create_directories(at);
    ASSERT_EQ(::chown(folder.c_str(), user, user), 0);
    ASSERT_EQ(::chown(theirs.c_str(), user, user), 0);
    if (c.targetOwner) {
      std::ofstream(c.target, std::ios::binary) << stored;
      ASSERT_EQ(::chown(c.target.c_str(), *c.targetOwner, *c.targetOwner), 0);
    }
    for (std::size_t i = 0; i < c.links.size(); ++i) {
      const fs::path& next = i + 1 < c.links.size() ? c.links[i + 1].first : c.target;
      fs::create_symlink(next, c.links[i].first);
      ASSERT_EQ(::lchown(c.links[i].first.c_str(), c.links[i].second, c.links[i].second), 0);
    }
    const std::string before = ReadFile(c.target);
    const std::string report = Child([] {
      char log[] = "/tmp/varnok-stderr-XXXXXX";
      const int fd = ::mkstemp(log);
      if (fd < 0 || ::dup2(fd, STDERR_FILENO) < 0) return std::string("cannot catch stderr");
      std::string result = "written";
      try {
        WriteConfigSettings({4, 1, true, 0});
      } catch (const ERegistryException&) {
        result = "refused";
      }
      std::string said(4096, '\0');
      said.resize(std::max<ssize_t>(0, ::pread(fd, said.data(), said.size(), 0)));
      ::close(fd);
      ::unlink(log);
      return result + "|" + said;
    }).Wait();
    if (c.written) {
      EXPECT_EQ(report, "written|") << c.what;
      EXPECT_NE(ReadFile(c.target).find("\"Speed\"=dword:00000004"), std::string::npos) << c.what;
      struct stat info {};
      EXPECT_EQ(::stat(c.target.c_str(), &info), 0) << c.what;
      EXPECT_EQ(info.st_uid, user) << c.what << ": the user's file stays (or is made) the user's";
    } else {
      EXPECT_TRUE(report.starts_with("refused|varnok-puzzle: ") &&
                  report.find("another user's") != std::string::npos &&
                  std::count(report.begin(), report.end(), '\n') == 1 && report.ends_with("\n"))
          << c.what << ": " << report;
      EXPECT_EQ(ReadFile(c.target), before) << c.what;
      EXPECT_EQ(fs::exists(c.target), c.targetOwner.has_value()) << c.what;
    }
    for (const fs::path& at : {folder, theirs, system}) {
      for (const auto& entry : fs::directory_iterator(at)) {
        const bool known = entry.path() == c.target ||
                           std::any_of(c.links.begin(), c.links.end(), [&](const auto& link) { return link.first == entry.path(); });
        EXPECT_TRUE(known) << c.what << ": left " << entry.path();
      }
    }
  }
}

// A store whose links form a loop cannot be read or written: one line on stderr says so,
// and a result won meanwhile stays in memory until a write can store it, as after a full
// disk; once the loop is undone, the next save stores it.
TEST_F(StoreFaultTest, StoreInALoopOfLinksSaysSoAndKeepsTheResultForTheNextWrite) {
  const fs::path folder = StoreFile().parent_path();
  const std::pair<const char*, std::function<void()>> loops[] = {
      {"a link to itself", [&] { fs::create_symlink("registry.reg", StoreFile()); }},
      {"two links to each other",
       [&] {
         fs::create_symlink("other.reg", StoreFile());
         fs::create_symlink("registry.reg", folder / "other.reg");
       }},
  };
  for (const auto& [what, makeLoop] : loops) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    makeLoop();
    const std::string report = Child([&] {
      char log[] = "/tmp/varnok-stderr-XXXXXX";
      const int fd = ::mkstemp(log);
      if (fd < 0 || ::dup2(fd, STDERR_FILENO) < 0) return std::string("cannot catch stderr");
      UnsavedScores unsaved;
      NoteNewTopScore(unsaved, 4, Table(6)[0]);
      std::string result;
      if (SaveTopScores(unsaved) || unsaved.Empty()) result += "the result was not kept; ";
      try {
        WriteConfigSettings({4, 1, true, 0});
        result += "the settings were reported stored; ";
      } catch (const ERegistryException&) {
      }
      std::string said(4096, '\0');
      said.resize(std::max<ssize_t>(0, ::pread(fd, said.data(), said.size(), 0)));
      ::close(fd);
      ::unlink(log);
      if (std::count(said.begin(), said.end(), '\n') != 1 || !said.starts_with("varnok-puzzle: ") ||
          said.find("links form a loop") == std::string::npos)
        result += "stderr: " + said;
      // The loop undone, the next save stores what was kept.
      fs::remove(StoreFile());
      if (!SaveTopScores(unsaved) || !unsaved.Empty()) result += "the kept result was not stored; ";
      PuzzleState state;
      ReadSaverSettings(state);
      if (state.TopScores4[0].Level != 6) result += "the stored table lacks the result; ";
      return result;
    }).Wait();
    EXPECT_EQ(report, "") << what;
  }
}

TEST_F(StoreFaultTest, ReadOnlyFileSystemLeavesTheStoreAsItWas) {
  if (!MountTmpfs(root_, "size=1m,mode=0700"))
    GTEST_SKIP() << "mounting a tmpfs needs root (in a mount namespace of its own); not permitted here";
  WriteFullStore();
  const std::string before = ReadFile(StoreFile());
  ASSERT_EQ(::mount(nullptr, root_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
  EXPECT_EQ(UseUnwritableStore(), "");
  EXPECT_EQ(ReadFile(StoreFile()), before);
}

TEST_F(StoreFaultTest, FullDiskRaisesOnWriteAndKeepsThePreviousFile) {
  if (!MountTmpfs(root_, "size=64k,mode=0700"))
    GTEST_SKIP() << "mounting a tmpfs needs root (in a mount namespace of its own); not permitted here";
  WriteFullStore();
  const std::string before = ReadFile(StoreFile());

  const fs::path filler = StoreFile().parent_path() / "filler";
  {
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'x');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    EXPECT_EQ(errno, ENOSPC);
    ::close(fd);
  }

  EXPECT_THROW(WriteConfigSettings({0, 0, true, 0}), ERegistryException);
  EXPECT_NO_THROW(SaveResults(9, 9));
  EXPECT_THROW(ClearTopScores(), ERegistryException);  // the user asked: told
  EXPECT_EQ(ReadFile(StoreFile()), before);
  EXPECT_EQ(StrayFiles(), std::vector<std::string>{"filler"});

  // Reading needs no space: the saver still gets what was stored.
  PuzzleState state;
  ReadSaverSettings(state);
  EXPECT_EQ(state.StepDelay, 40);
  EXPECT_EQ(state.TopScores4[0].Level, 7);

  // With space again the next write goes through.
  fs::remove(filler);
  EXPECT_NO_THROW(WriteConfigSettings({0, 0, true, 0}));
  EXPECT_EQ(ReadConfigSettings().Speed, 0);
}

TEST_F(StoreFaultTest, WriterWaitsForALockHeldBrieflyByAnotherProcess) {
  WriteFullStore();
  const std::string before = ReadFile(StoreFile());
  int locked[2];
  ASSERT_EQ(::pipe(locked), 0);
  Child holder([&]() -> std::string {
    if (LockFolder(StoreFile().parent_path()) < 0) return "cannot lock";
    if (::write(locked[1], "L", 1) != 1) return "cannot signal";
    std::this_thread::sleep_for(std::chrono::seconds(1));
    // Nobody wrote while the lock was held.
    return ReadFile(StoreFile()) == before ? "" : "the store changed under the lock";
  });
  char signal;
  ASSERT_EQ(::read(locked[0], &signal, 1), 1);

  // Readers do not wait: the file is only ever replaced whole.
  PuzzleState state;
  ReadSaverSettings(state);
  EXPECT_EQ(state.StepDelay, 40);

  EXPECT_NO_THROW(WriteConfigSettings({1, 0, true, 0}));
  EXPECT_EQ(holder.Wait(), "");
  EXPECT_EQ(ReadConfigSettings().Speed, 1);
  ::close(locked[0]);
  ::close(locked[1]);
}

TEST_F(StoreFaultTest, LockHeldPastThePatienceFailsTheWriteAndKeepsTheFile) {
  WriteFullStore();
  const std::string before = ReadFile(StoreFile());
  int locked[2];
  int release[2];
  ASSERT_EQ(::pipe(locked), 0);
  ASSERT_EQ(::pipe(release), 0);
  Child holder([&]() -> std::string {
    ::close(release[1]);
    if (LockFolder(StoreFile().parent_path()) < 0) return "cannot lock";
    if (::write(locked[1], "L", 1) != 1) return "cannot signal";
    char byte;
    while (::read(release[0], &byte, 1) > 0) {  // holds the lock until the test lets go
    }
    return {};
  });
  ::close(release[0]);
  char signal;
  ASSERT_EQ(::read(locked[0], &signal, 1), 1);

  // The dialog's writer and the saver's score save give up at the same time: the first
  // raises, the second swallows the error.
  bool raised = false;
  std::thread dialog([&] {
    try {
      WriteConfigSettings({0, 0, true, 0});
    } catch (const ERegistryException&) {
      raised = true;
    }
  });
  EXPECT_NO_THROW(SaveResults(9, 9));
  dialog.join();
  EXPECT_TRUE(raised);
  EXPECT_EQ(ReadFile(StoreFile()), before);
  EXPECT_TRUE(StrayFiles().empty());

  ::close(release[1]);
  EXPECT_EQ(holder.Wait(), "");
  EXPECT_NO_THROW(WriteConfigSettings({0, 0, true, 0}));
  ::close(locked[0]);
  ::close(locked[1]);
}

TEST_F(StoreFaultTest, DamagedStoreIsKeptAsideAndItsGoodEntriesStillCount) {
  std::string score5 = "hex:03,00,00,00,4a,01,00,00,02,4a,6f";
  for (int i = 11; i < 32; ++i) score5 += ",00";
  const std::string damaged =
      "REGEDIT4\r\n\r\n"
      "[HKEY_CURRENT_USER\\Software\\Varnok Puzzle]\r\n"
      "\"Speed\"=dword:00000004\r\n"
      "\"Number\"=dword:0001\r\n"       // not 8 digits
      "\"Score4\"=hex:07,00,0x,00\r\n"  // bad hex
      "\"Score5\"=" +
      score5 +
      "\r\n"
      "\x01\x02 line of junk \xff\r\n"
      "\"Language\"=dword:00000001\r\n";
  WriteStore(damaged);

  PuzzleState state;
  ReadSaverSettings(state);
  EXPECT_EQ(state.StepDelay, 60);
  EXPECT_EQ(state.BoardSize, 5) << "an unreadable Number keeps the preset";
  EXPECT_EQ(state.Language, 1);
  EXPECT_EQ(state.TopScores4[0].Level, 0);
  EXPECT_EQ(state.TopScores5[0].Level, 3);
  EXPECT_EQ(ScoreNameBytes(state.TopScores5[0]), "Jo");
  EXPECT_EQ(ReadFile(StoreFile()), damaged) << "reading never rewrites";

  NoteNewTopScore(state.Unsaved, 4, Table(1)[0]);  // a win, and the save after it
  SaveTopScores(state.Unsaved);
  EXPECT_EQ(ReadFile(StoreFile().string() + ".bad"), damaged);
  EXPECT_FALSE(ParseRegistryText(ReadFile(StoreFile())).Damaged);
  PuzzleState again;
  ReadSaverSettings(again);
  EXPECT_EQ(again.StepDelay, 60);
  EXPECT_EQ(again.Language, 1);
  EXPECT_EQ(std::memcmp(&again.TopScores5, &state.TopScores5, sizeof(TopScoreTable)), 0);
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey(kKey, false));
  std::uint8_t buffer[160];
  EXPECT_EQ(registry.ReadBinaryData("Score4", buffer, 160), 160);
}

// The settings dialog (one process) and a closing saver (another) write many times at
// the same moment. Each sees its own value after every write, and the other's value never
// goes back to an older one: no write is lost.
TEST_F(StoreFaultTest, SettingsWriterAndScoreSaverInTwoProcessesLoseNothing) {
  constexpr int kRounds = 60;
  ASSERT_NO_THROW(WriteConfigSettings({0, 1, true, 0}));
  SaveResults(0, 0);
  // Each read on a fresh store object, as the program does; -1 when the key is missing.
  auto readInteger = [](const char* name) {
    TRegistry registry;
    return registry.OpenKey(kKey, false) ? registry.ReadInteger(name) : -1;
  };
  auto readLevel = [](const char* name) {
    TRegistry registry;
    TopScoreTable table{};
    if (!registry.OpenKey(kKey, false)) return -1;
    registry.ReadBinaryData(name, table.data(), sizeof table);
    return table[0].Level;
  };

  Child saver([&]() -> std::string {
    int lastSpeed = 0;
    for (int i = 1; i <= kRounds; ++i) {
      SaveResults(i, i);
      if (readLevel("Score4") != i || readLevel("Score5") != i)
        return "lost its own scores at " + std::to_string(i);
      const int speed = readInteger("Speed");
      if (speed < lastSpeed) return "Speed went back from " + std::to_string(lastSpeed);
      lastSpeed = speed;
    }
    return {};
  });
  int lastLevel = 0;
  for (int i = 1; i <= kRounds; ++i) {
    ASSERT_NO_THROW(WriteConfigSettings({i, 1, true, 0}));
    ASSERT_EQ(readInteger("Speed"), i);
    const int level = readLevel("Score4");
    ASSERT_GE(level, lastLevel) << "Score4 went back at round " << i;
    lastLevel = level;
  }
  EXPECT_EQ(saver.Wait(), "");
  EXPECT_EQ(readInteger("Speed"), kRounds);
  EXPECT_EQ(readInteger("Number"), 1);
  EXPECT_EQ(readLevel("Score4"), kRounds);
  EXPECT_EQ(readLevel("Score5"), kRounds);
  EXPECT_TRUE(StrayFiles().empty());
}

}  // namespace
