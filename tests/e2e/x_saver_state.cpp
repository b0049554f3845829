// Prints the state of the X server's own screen saver: "on" while it blanks the screen,
// "off" otherwise (MIT-SCREEN-SAVER's QueryInfo). Exit code 1 when it cannot tell.

#include <xcb/screensaver.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>

int main() {
  int screenNumber = 0;
  xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(connection)) return 1;
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
  for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&screens);
  xcb_screensaver_query_info_reply_t* info = xcb_screensaver_query_info_reply(
      connection, xcb_screensaver_query_info(connection, screens.data->root), nullptr);
  if (info == nullptr) return 1;
  std::puts(info->state == XCB_SCREENSAVER_STATE_ON ? "on" : "off");
  std::free(info);
  xcb_disconnect(connection);
  return 0;
}
