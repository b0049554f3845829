/*
 * Switches on one XKB flag for this connection and reads the server's answer to learn whether it
 * holds.
 */
#include "linux/HeldKeys.h"

#include <xcb/xcb.h>
// The XKB header names a field "explicit", a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <cstdint>
#include <cstdlib>

#include "linux/XcbNative.h"

bool EnableDetectableAutoRepeat() {
  xcb_connection_t* connection = X11Connection();
  if (connection == nullptr) return false;

  // XKB requests fail until the client has announced its version; the reply is only freed.
  std::free(xcb_xkb_use_extension_reply(
      connection, xcb_xkb_use_extension(connection, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION),
      nullptr));
  const std::uint32_t flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
  // The flag is both mask and value: only that bit changes, to on.
  xcb_xkb_per_client_flags_reply_t* reply = xcb_xkb_per_client_flags_reply(
      connection,
      xcb_xkb_per_client_flags(connection, XCB_XKB_ID_USE_CORE_KBD, flag, flag, 0, 0, 0),
      nullptr);
  const bool enabled = reply != nullptr && (reply->value & flag) != 0;
  std::free(reply);
  return enabled;
}
