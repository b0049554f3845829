#include "linux/idle/IdleAutostart.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "platform/FileReplace.h"

namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// An Exec key's argument: quoted, with the characters the desktop-entry format reserves
// inside quotes escaped, when it holds anything but plain path characters.
std::string ExecArgument(const std::string& text) {
  if (text.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._-+") ==
      std::string::npos)
    return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += "\\\\";
    if (c == '%') quoted += '%';
    quoted += c;
  }
  return quoted + "\"";
}

// The absolute path of this program.
std::string ThisProgram() {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string("varnok-puzzle") : path.string();
}

}  // namespace

std::filesystem::path IdleAutostartPath() {
  std::string config = Environment("XDG_CONFIG_HOME");
  if (config.empty() || config[0] != '/') {
    const std::string home = Environment("HOME");
    if (home.empty()) return {};
    config = home + "/.config";
  }
  return std::filesystem::path(config) / "autostart" / "varnok-puzzle-idle.desktop";
}

std::string IdleAutostartEntry(const std::string& program, int seconds) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Varnok Puzzle on idle\n"
         "Comment=Starts the Varnok Puzzle screen saver after " + std::to_string(seconds) +
         " seconds without input\n"
         "Exec=" + ExecArgument(program) + " --idle " + std::to_string(seconds) + "\n"
         "NoDisplay=true\n"
         "X-GNOME-Autostart-enabled=true\n";
}

int SetIdleAutostart(bool on, int seconds) {
  const std::filesystem::path path = IdleAutostartPath();
  if (path.empty()) {
    std::fprintf(stderr, "varnok-puzzle: no home folder: no autostart entry\n");
    return 1;
  }
  std::error_code error;
  if (!on) {
    const bool removed = std::filesystem::remove(path, error);
    if (error) {
      std::fprintf(stderr, "varnok-puzzle: cannot remove %s: %s\n", path.c_str(), error.message().c_str());
      return 1;
    }
    std::printf(removed ? "varnok-puzzle: removed %s: from the next login on it starts no saver on idle\n"
                        : "varnok-puzzle: there is no %s: nothing to remove\n",
                path.c_str());
    return 0;
  }
  std::filesystem::create_directories(path.parent_path(), error);
  // Replaced as the store is, so a desktop reading the folder never sees half an entry,
  // two writers at once take turns, and no link planted in the folder redirects the write.
  std::string why;
  if (!file_replace::ReplaceFile(path, IdleAutostartEntry(ThisProgram(), seconds), why)) {
    std::fprintf(stderr, "varnok-puzzle: cannot write %s: %s\n", path.c_str(), why.c_str());
    return 1;
  }
  std::printf("varnok-puzzle: wrote %s: from the next login on, desktops that start what that folder "
              "lists (GNOME, KDE Plasma, Xfce, ...) start the saver after %d s without input\n",
              path.c_str(), seconds);
  return 0;
}
