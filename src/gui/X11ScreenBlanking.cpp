/*
 * Where the server has the screensaver extension, holds off its blanking until this program's
 * connection closes; off X11 it does nothing.
 */
#include "gui/X11ScreenBlanking.h"

#include <QGuiApplication>

#include <xcb/screensaver.h>
#include <xcb/xcb.h>

void SuspendX11ScreenBlanking() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr) return;
  xcb_connection_t* connection = x11->connection();
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_screensaver_id);
  if (extension != nullptr && extension->present) xcb_screensaver_suspend(connection, 1);
  // Even without the extension, this restarts the server's idle countdown.
  xcb_force_screen_saver(connection, XCB_SCREEN_SAVER_RESET);
  xcb_flush(connection);
}
