// The safe replacement of a small file that the store and the autostart entry share:
// writers in several processes at once, and a reader that looks all the while.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/FileReplace.h"

namespace fs = std::filesystem;

namespace {

std::string ReadWhole(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Texts of different lengths: a shorter one written into a longer one's file would show.
std::string TextOf(int writer) { return "[writer " + std::to_string(writer) + "]\n" + std::string(100 * (writer + 1), 'a' + writer) + "\nend\n"; }

// Four processes replace the file a hundred times each while this one reads it: every
// read finds one writer's whole text, every write succeeds, and no temporary is left.
TEST(FileReplace, ConcurrentWritersEachWriteAWholeFile) {
  char pattern[] = "/tmp/varnok-replace-XXXXXX";
  const fs::path folder = ::mkdtemp(pattern);
  const fs::path file = folder / "entry.desktop";
  constexpr int kWriters = 4;
  constexpr int kWrites = 100;
  std::set<std::string> whole;
  for (int writer = 0; writer < kWriters; ++writer) whole.insert(TextOf(writer));

  std::vector<pid_t> writers;
  for (int writer = 0; writer < kWriters; ++writer) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      for (int i = 0; i < kWrites; ++i) {
        std::string why;
        if (!file_replace::ReplaceFile(file, TextOf(writer), why)) ::_exit(1);
        // A breath between writes, as separate runs of the program have: a writer that
        // took the lock again at once would starve the others' polling for it, which no
        // real pair of runs does, on a busy machine past the lock's patience.
        ::usleep(2000);
      }
      ::_exit(0);
    }
    writers.push_back(pid);
  }
  int reads = 0;
  int running = kWriters;
  while (running > 0) {
    if (fs::exists(file)) {
      const std::string text = ReadWhole(file);
      ASSERT_TRUE(whole.count(text)) << "a damaged file: " << text;
      ++reads;
    }
    int status = 0;
    const pid_t ended = ::waitpid(-1, &status, WNOHANG);
    if (ended > 0) {
      --running;
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write failed";
    }
  }
  EXPECT_GT(reads, 0);
  EXPECT_TRUE(whole.count(ReadWhole(file)));
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"entry.desktop"});
  fs::remove_all(folder);
}

}  // namespace
