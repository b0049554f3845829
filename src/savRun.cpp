#include "savRun.h"

#include <cstdio>

int RunSaver(QApplication&) {
  std::fprintf(stderr, "ssaver: the full-screen saver window is not built yet\n");
  return 1;
}
