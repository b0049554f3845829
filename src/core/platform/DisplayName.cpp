/*
 * Reduces the spellings of a display to one key by text alone, without contacting a display
 * server. The X11 form is taken apart at slash, last colon and dot; the Wayland form is resolved
 * as a path.
 */
#include "platform/DisplayName.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

std::string X11DisplayKey(const std::string& display) {
  std::string rest = display;
  std::string protocol;
  // A slash after the first colon is not taken as the end of a protocol.
  if (const std::size_t slash = rest.find('/'); slash != std::string::npos && rest.find(':') > slash) {
    protocol = rest.substr(0, slash);
    rest.erase(0, slash + 1);
  }
  // The number follows the last colon; a host may hold colons of its own (IPv6).
  const std::size_t colon = rest.rfind(':');
  if (colon == std::string::npos) return display;
  std::string host = rest.substr(0, colon);
  std::string number = rest.substr(colon + 1);
  if (const std::size_t dot = number.find('.'); dot != std::string::npos) {
    const std::string screen = number.substr(dot + 1);
    if (screen.empty() || screen.find_first_not_of("0123456789") != std::string::npos) return display;
    number.erase(dot);
  }
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return display;
  // For "00" the search finds nothing, and the limit of size - 1 keeps one zero, giving "0".
  number.erase(0, std::min(number.find_first_not_of('0'), number.size() - 1));
  std::transform(host.begin(), host.end(), host.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (host.empty() || host == "unix" || protocol == "unix") host = "unix";
  return host + ":" + number;
}

std::string WaylandDisplayKey(const std::string& display, const std::string& runtimeDir) {
  if (display.empty()) return {};
  std::filesystem::path socket(display);
  if (socket.is_relative()) {
    if (runtimeDir.empty()) return {};
    socket = std::filesystem::path(runtimeDir) / socket;
  }
  std::string key = socket.lexically_normal().string();
  // Normalizing keeps a trailing slash, which would make a second key for one path; the root "/"
  // stays.
  if (key.size() > 1 && key.back() == '/') key.pop_back();
  return key;
}
