#include "linux/KeyCommands.h"

#include <QGuiApplication>
#include <QKeyEvent>

#include <xcb/xcb.h>
// The XKB header names a field "explicit", a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <cstdlib>

#include "linux/XcbNative.h"

namespace {

// X key codes of the keys that a US layout labels H, A and T: the evdev codes plus 8,
// the key codes of every current X server.
struct KeyPlace {
  quint32 X11KeyCode;
  int Letter;
};
constexpr KeyPlace kCommandKeyPlaces[] = {
    {43, Qt::Key_H},
    {38, Qt::Key_A},
    {28, Qt::Key_T},
};

bool IsLatinLetter(int key) { return key >= Qt::Key_A && key <= Qt::Key_Z; }

}  // namespace

bool EnableDetectableAutoRepeat() {
  xcb_connection_t* connection = X11Connection();
  if (connection == nullptr) return false;

  std::free(xcb_xkb_use_extension_reply(
      connection, xcb_xkb_use_extension(connection, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION),
      nullptr));
  const std::uint32_t flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
  xcb_xkb_per_client_flags_reply_t* reply = xcb_xkb_per_client_flags_reply(
      connection,
      xcb_xkb_per_client_flags(connection, XCB_XKB_ID_USE_CORE_KBD, flag, flag, 0, 0, 0),
      nullptr);
  const bool enabled = reply != nullptr && (reply->value & flag) != 0;
  std::free(reply);
  return enabled;
}

bool IsKeyUp(const QKeyEvent& event) { return !event.isAutoRepeat(); }

int CommandKey(int key, quint32 nativeScanCode) {
  if (IsLatinLetter(key) || nativeScanCode == 0) return key;
  for (const KeyPlace& place : kCommandKeyPlaces)
    if (place.X11KeyCode == nativeScanCode) return place.Letter;
  return key;
}

int CommandKey(const QKeyEvent& event) { return CommandKey(event.key(), event.nativeScanCode()); }
