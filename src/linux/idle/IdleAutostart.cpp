#include "linux/idle/IdleAutostart.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "platform/FileReplace.h"

namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// An Exec key's argument: as it is when it holds only plain path characters, else in
// double quotes with the four characters that stay special inside them (" ` $ \) escaped
// by a backslash. A % would start a field code: it is doubled.
std::string ExecArgument(const std::string& text) {
  if (!text.empty() &&
      text.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._-+") ==
          std::string::npos)
    return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  return quoted + "\"";
}

// A value of the string type, as a desktop entry's line holds it: a backslash, newline,
// tab or carriage return as its escape sequence, so that the line stays one line and a
// reader unescaping it gets the value back.
std::string EscapedValue(const std::string& value) {
  std::string escaped;
  for (char c : value) {
    switch (c) {
      case '\\': escaped += "\\\\"; break;
      case '\n': escaped += "\\n"; break;
      case '\t': escaped += "\\t"; break;
      case '\r': escaped += "\\r"; break;
      default: escaped += c;
    }
  }
  return escaped;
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
         "Exec=" + EscapedValue(ExecArgument(program) + " --idle " + std::to_string(seconds)) + "\n"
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
  const std::string program = ThisProgram();
  // Control characters other than a newline, tab or carriage return have no escape in
  // a desktop entry: such a path cannot be written in one.
  const bool expressible = std::none_of(program.begin(), program.end(), [](char c) {
    return (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t' && c != '\r') || c == '\x7f';
  });
  if (!expressible) why = "the program's path holds control characters a desktop entry cannot hold";
  if (!expressible || !file_replace::ReplaceFile(path, IdleAutostartEntry(program, seconds), why)) {
    std::fprintf(stderr, "varnok-puzzle: cannot write %s: %s\n", path.c_str(), why.c_str());
    return 1;
  }
  std::printf("varnok-puzzle: wrote %s: from the next login on, desktops that start what that folder "
              "lists (GNOME, KDE Plasma, Xfce, ...) start the saver after %d s without input\n",
              path.c_str(), seconds);
  return 0;
}
