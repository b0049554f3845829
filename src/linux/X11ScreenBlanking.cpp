/*
 * Asks the X server to reset its screen saver, after suspending it where the extension is present.
 */
#include "linux/X11ScreenBlanking.h"

#include <QGuiApplication>

#include <xcb/screensaver.h>
#include <xcb/xcb.h>

#include "linux/XcbNative.h"

void SuspendX11ScreenBlanking() {
  xcb_connection_t* connection = X11Connection();
  if (connection == nullptr) return;
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_screensaver_id);
  if (extension != nullptr && extension->present) xcb_screensaver_suspend(connection, 1);
  xcb_force_screen_saver(connection, XCB_SCREEN_SAVER_RESET);
  // xcb only queues requests; the flush sends them now.
  xcb_flush(connection);
}
