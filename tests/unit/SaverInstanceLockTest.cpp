// One full-screen saver per user and display: the flock in the runtime folder.

#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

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

  std::string Path(const std::string& display) const { return SaverLockPath(dir_, display); }

  // A child process that takes the lock, tells us so through a pipe and waits to be
  // killed: a saver that never leaves in an orderly way.
  pid_t HolderProcess(const std::string& path) const {
    int ready[2];
    if (pipe(ready) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
      SaverInstanceLock lock;
      const char answer = lock.Take(path) == Result::Taken ? 'y' : 'n';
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

TEST_F(SaverInstanceLockTest, PathIsPerDisplayInTheRuntimeFolder) {
  EXPECT_EQ(SaverLockPath("/run/user/1000", ":0"), "/run/user/1000/varnok-puzzle-saver-:0.lock");
  EXPECT_EQ(SaverLockPath("/run/user/1000/", "wayland-1"),
            "/run/user/1000/varnok-puzzle-saver-wayland-1.lock");
  EXPECT_EQ(SaverLockPath("/run/user/1000", "/tmp/w/wayland-0"),
            "/run/user/1000/varnok-puzzle-saver-_tmp_w_wayland-0.lock");
  EXPECT_EQ(SaverLockPath("", ":0"), "");
  EXPECT_EQ(SaverLockPath("/run/user/1000", ""), "");
}

TEST_F(SaverInstanceLockTest, SecondHolderOnTheSameDisplayIsRefusedOthersAreNot) {
  SaverInstanceLock first;
  ASSERT_EQ(first.Take(Path(":0")), Result::Taken);
  struct stat info {};
  ASSERT_EQ(stat(Path(":0").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  SaverInstanceLock second;
  EXPECT_EQ(second.Take(Path(":0")), Result::HeldElsewhere);
  SaverInstanceLock otherDisplay;
  EXPECT_EQ(otherDisplay.Take(Path(":1")), Result::Taken);

  first.Release();  // the first saver left: the next one may start
  EXPECT_EQ(second.Take(Path(":0")), Result::Taken);
}

TEST_F(SaverInstanceLockTest, KilledHolderLeavesTheLockFree) {
  const pid_t holder = HolderProcess(Path("wayland-1"));
  ASSERT_GT(holder, 0);
  SaverInstanceLock lock;
  EXPECT_EQ(lock.Take(Path("wayland-1")), Result::HeldElsewhere);
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  EXPECT_EQ(lock.Take(Path("wayland-1")), Result::Taken);
}

TEST_F(SaverInstanceLockTest, NoRuntimeFolderMeansNoLock) {
  SaverInstanceLock lock;
  EXPECT_EQ(lock.Take(""), Result::Unavailable);
  EXPECT_EQ(lock.Take(dir_ + "/missing/folder.lock"), Result::Unavailable);
}

}  // namespace
