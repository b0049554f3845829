// How long the store takes to read and to write as it grows: builds store files of the
// given sizes, in two shapes (many keys of a few values each, as a regedit export of a
// whole branch; one key of many values), and times what the saver does at start (open the
// program's key, read the four settings) and one write of a setting (a whole rewrite of
// the file). Prints one line a size and shape: the median of `rounds` runs, in seconds of
// wall-clock time and of this process's CPU time (the write's wall time includes its fsync).
//
//   store_timing [--rounds N] [--folder DIR] SIZE_MB...

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Registry.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kKey = "Software\\Varnok Puzzle";

// A REGEDIT4 text of `bytes` bytes or a little less: the program's key with its four
// settings first, then filler keys of `valuesPerKey` values each.
std::string MakeStore(std::size_t bytes, int valuesPerKey) {
  std::string text =
      "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Varnok Puzzle]\r\n"
      "\"Speed\"=dword:00000002\r\n\"Number\"=dword:00000001\r\n"
      "\"Sound\"=dword:00000001\r\n\"Language\"=dword:00000000\r\n";
  char line[160];
  for (int key = 0;; ++key) {
    std::string section;
    std::snprintf(line, sizeof line, "\r\n[HKEY_CURRENT_USER\\Software\\Bench\\Key%07d]\r\n", key);
    section += line;
    if (text.size() + section.size() > bytes) return text;
    text += section;
    for (int value = 0; value < valuesPerKey; ++value) {
      std::snprintf(line, sizeof line, "\"Value%07d\"=dword:%08x\r\n", value, value);
      if (text.size() + std::strlen(line) > bytes) return text;
      text += line;
    }
  }
}

// Wall-clock and CPU seconds of this process, so a busy machine shows in the first only.
struct Clock {
  double wall;
  double cpu;
};

Clock Now() {
  timespec cpu{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
  return {std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(),
          static_cast<double>(cpu.tv_sec) + static_cast<double>(cpu.tv_nsec) / 1e9};
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 3;
  fs::path folder = fs::temp_directory_path() / ("varnok-store-timing-" + std::to_string(::getpid()));
  std::vector<double> sizes;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--rounds" && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--folder" && i + 1 < argc) {
      folder = argv[++i];
    } else {
      sizes.push_back(std::atof(arg.c_str()));
    }
  }
  if (sizes.empty()) sizes = {1, 4, 16};
  fs::create_directories(folder);
  const fs::path file = folder / "registry.reg";

  struct Shape {
    const char* name;
    int valuesPerKey;
  };
  const Shape shapes[] = {{"keys of 4 values", 4}, {"one key of many values", 1 << 30}};
  std::printf("%-8s %-24s %8s %8s %9s %9s %9s %9s\n", "size MB", "shape", "keys", "values", "read s",
              "read cpu", "write s", "write cpu");
  for (const double megabytes : sizes) {
    // The largest store kept just under the limit, so its write stays within it.
    const auto bytes = std::min<std::size_t>(static_cast<std::size_t>(megabytes * 1024 * 1024),
                                             RegistryFileStore::kMaxFileSize - 4096);
    for (const Shape& shape : shapes) {
      const std::string text = MakeStore(bytes, shape.valuesPerKey);
      // Counted from the text: timing is for the store's own reading only.
      std::size_t keys = 0;
      std::size_t values = 0;
      for (std::size_t at = text.find("\n"); at != std::string::npos; at = text.find('\n', at + 1)) {
        if (at + 1 < text.size() && text[at + 1] == '[') ++keys;
        if (at + 1 < text.size() && text[at + 1] == '"') ++values;
      }
      std::vector<double> reads, readsCpu, writes, writesCpu;
      for (int round = 0; round < rounds; ++round) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        Clock start = Now();
        {
          TRegistry registry(file);
          int sum = 0;
          if (registry.OpenKey(kKey, false)) {
            for (const char* name : {"Speed", "Number", "Sound", "Language"}) sum += registry.ReadInteger(name);
          }
          if (sum != 4) std::fprintf(stderr, "store_timing: the settings were not read\n");
        }
        Clock end = Now();
        reads.push_back(end.wall - start.wall);
        readsCpu.push_back(end.cpu - start.cpu);

        TRegistry registry(file);
        registry.OpenKey(kKey, true);
        start = Now();
        try {
          registry.WriteInteger("Speed", 3 + round);
        } catch (const ERegistryException& error) {
          std::fprintf(stderr, "store_timing: %s\n", error.what());
        }
        end = Now();
        writes.push_back(end.wall - start.wall);
        writesCpu.push_back(end.cpu - start.cpu);
      }
      std::printf("%-8.2f %-24s %8zu %8zu %9.4f %9.4f %9.4f %9.4f\n",
                  static_cast<double>(text.size()) / (1024 * 1024), shape.name, keys, values, Median(reads),
                  Median(readsCpu), Median(writes), Median(writesCpu));
      std::fflush(stdout);
    }
  }
  fs::remove_all(folder);
  return 0;
}
