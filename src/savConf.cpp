#include "savConf.h"

#include <cstdio>

int RunConfiguration(QApplication&) {
  std::fprintf(stderr, "ssaver: the settings dialog is not built yet\n");
  return 1;
}
