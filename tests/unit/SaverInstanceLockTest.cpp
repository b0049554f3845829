// One full-screen saver per user and display: the flock in the runtime folder.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/DisplayName.h"
#include "platform/SaverInstanceLock.h"

namespace {

using Result = SaverInstanceLock::Result;

class SaverInstanceLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/varnok-lock-XXXXXX";
    dir_ = mkdtemp(pattern);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string Name(const std::string& display) const { return SaverLockName(X11DisplayKey(display)); }
  std::string Path(const std::string& display) const { return dir_ + "/" + Name(display); }

  // A child process that takes the lock, tells us so through a pipe and waits to be
  // killed: a saver that never leaves in an orderly way.
  pid_t HolderProcess(const std::string& folder, const std::string& name) const {
    int ready[2];
    if (pipe(ready) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
      SaverInstanceLock lock;
      const char answer = lock.Take(folder, name) == Result::Taken ? 'y' : 'n';
      (void)!write(ready[1], &answer, 1);
      for (;;) pause();
    }
    close(ready[1]);
    char answer = 0;
    (void)!read(ready[0], &answer, 1);
    close(ready[0]);
    EXPECT_EQ(answer, 'y');
    return child;
  }

  std::string dir_;
};

// Every spelling of one display names one lock; other displays name others.
TEST_F(SaverInstanceLockTest, EachDisplayHasOneLockWhateverItsSpelling) {
  const struct {
    const char* display;
    const char* key;
  } x11[] = {
      {":77", "unix:77"},          {":77.0", "unix:77"},         {"unix:77", "unix:77"},
      {"unix:77.0", "unix:77"},    {":077", "unix:77"},          {"unix/:77.1", "unix:77"},
      {"UNIX:0077.3", "unix:77"},  {":0", "unix:0"},             {":00", "unix:0"},
      {"Host.Example:1.0", "host.example:1"},                    {"tcp/host.example:01", "host.example:1"},
      {"localhost:10.0", "localhost:10"},                        {"[::1]:3", "[::1]:3"},
      {"", ""},                    {"77", "77"},                 {":", ":"},
      {":x", ":x"},                {":7.", ":7."},
  };
  for (const auto& c : x11) EXPECT_EQ(X11DisplayKey(c.display), c.key) << c.display;

  const struct {
    const char* display;
    const char* runtimeDir;
    const char* key;
  } wayland[] = {
      {"wayland-1", "/run/user/1000", "/run/user/1000/wayland-1"},
      {"wayland-1", "/run/user/1000/", "/run/user/1000/wayland-1"},
      {"/run/user/1000/wayland-1", "/elsewhere", "/run/user/1000/wayland-1"},
      {"/run/user/1000//./wayland-1", "", "/run/user/1000/wayland-1"},
      {"../1000/wayland-1", "/run/user/1000", "/run/user/1000/wayland-1"},
      {"wayland-1", "", ""},
      {"", "/run/user/1000", ""},
  };
  for (const auto& c : wayland)
    EXPECT_EQ(WaylandDisplayKey(c.display, c.runtimeDir), c.key) << c.display << " in " << c.runtimeDir;

  EXPECT_EQ(SaverLockName("unix:0"), "varnok-puzzle-saver-unix:0.lock");
  EXPECT_EQ(SaverLockName("/run/user/1000/wayland-1"), "varnok-puzzle-saver-_run_user_1000_wayland-1.lock");
  EXPECT_EQ(SaverLockName("../../etc"), "varnok-puzzle-saver-.._.._etc.lock");  // never a path
  EXPECT_EQ(SaverLockName(""), "");
}

TEST_F(SaverInstanceLockTest, SecondHolderOnTheSameDisplayIsRefusedOthersAreNot) {
  SaverInstanceLock first;
  ASSERT_EQ(first.Take(dir_, Name(":0")), Result::Taken);
  struct stat info {};
  ASSERT_EQ(stat(Path(":0").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  SaverInstanceLock second;
  for (const char* spelling : {":0", ":0.0", "unix:0", "unix:0.1", ":000"})
    EXPECT_EQ(second.Take(dir_, Name(spelling)), Result::HeldElsewhere) << spelling;
  SaverInstanceLock otherDisplay;
  EXPECT_EQ(otherDisplay.Take(dir_, Name(":1")), Result::Taken);

  first.Release();  // the first saver left: the next one may start
  EXPECT_EQ(second.Take(dir_, Name(":0")), Result::Taken);
}

TEST_F(SaverInstanceLockTest, KilledHolderLeavesTheLockFree) {
  const std::string name = SaverLockName(WaylandDisplayKey("wayland-1", dir_));
  const pid_t holder = HolderProcess(dir_, name);
  ASSERT_GT(holder, 0);
  SaverInstanceLock lock;
  EXPECT_EQ(lock.Take(dir_, name), Result::HeldElsewhere);
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  EXPECT_EQ(lock.Take(dir_, name), Result::Taken);
}

TEST_F(SaverInstanceLockTest, NoRuntimeFolderMeansNoLock) {
  SaverInstanceLock lock;
  EXPECT_EQ(lock.Take("", Name(":0")), Result::Unavailable);
  EXPECT_EQ(lock.Take(dir_ + "/missing", Name(":0")), Result::Unavailable);
  EXPECT_EQ(lock.Take(dir_, ""), Result::Unavailable);
}

// A folder others may write in, or another user's, holds no lock: a file planted and held
// there by another user must not keep the saver from starting. Nor does a lock file in
// the user's own folder that is not a plain file of the user's own.
TEST_F(SaverInstanceLockTest, OnlyThePrivateFolderAndTheUsersOwnFileCount) {
  constexpr uid_t kNobody = 65534;
  const bool asRoot = geteuid() == 0;
  struct Folder {
    mode_t mode;
    bool othersOwnIt;  // handed to nobody (needs root)
    Result expected;
  };
  const Folder folders[] = {
      {0700, false, Result::Taken},
      {0755, false, Result::Taken},
      {01777, false, Result::FolderNotPrivate},
      {0770, false, Result::FolderNotPrivate},
      {0702, false, Result::FolderNotPrivate},
      {0700, true, Result::FolderNotPrivate},
  };
  for (const Folder& f : folders) {
    if (f.othersOwnIt && !asRoot) continue;
    const std::string folder = dir_ + "/runtime";
    std::filesystem::create_directory(folder);
    ASSERT_EQ(chmod(folder.c_str(), f.mode), 0);
    if (f.othersOwnIt) {
      ASSERT_EQ(chown(folder.c_str(), kNobody, kNobody), 0);
    }
    // Another user's lock, held: it must decide nothing where the folder is not private.
    pid_t holder = -1;
    if (asRoot && f.expected == Result::FolderNotPrivate) {
      const int fd = open((folder + "/" + Name(":5")).c_str(), O_RDWR | O_CREAT, 0600);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(fchown(fd, kNobody, kNobody), 0);
      close(fd);
      holder = fork();
      if (holder == 0) {
        if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(1);
        const int held = open((folder + "/" + Name(":5")).c_str(), O_RDWR);
        if (held < 0 || flock(held, LOCK_EX) != 0) _exit(1);
        for (;;) pause();
      }
      usleep(100 * 1000);
    }
    SaverInstanceLock lock;
    EXPECT_EQ(lock.Take(folder, Name(":5")), f.expected) << std::oct << f.mode << (f.othersOwnIt ? " of nobody" : "");
    lock.Release();
    if (holder > 0) {
      kill(holder, SIGKILL);
      waitpid(holder, nullptr, 0);
    }
    std::filesystem::remove_all(folder);
  }

  // In the user's own folder: a link, a folder, a FIFO, or (as root) another user's file.
  const std::string victim = dir_ + "/victim";
  { std::ofstream(victim) << "not to be touched"; }
  ASSERT_EQ(symlink(victim.c_str(), Path(":6").c_str()), 0);
  std::filesystem::create_directory(Path(":7"));
  ASSERT_EQ(mkfifo(Path(":8").c_str(), 0600), 0);
  std::vector<std::string> refused = {":6", ":7", ":8"};
  if (asRoot) {
    std::ofstream(Path(":9")) << "";
    ASSERT_EQ(chown(Path(":9").c_str(), kNobody, kNobody), 0);
    refused.push_back(":9");
  }
  for (const std::string& display : refused) {
    SaverInstanceLock lock;
    EXPECT_EQ(lock.Take(dir_, Name(display)), Result::Unavailable) << display;
  }
  std::ifstream in(victim);
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "not to be touched");
}

}  // namespace
