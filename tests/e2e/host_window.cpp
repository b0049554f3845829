// A window that another program may draw in, as a screen-saver daemon's would be: an
// override-redirect window of a given place and size with a dark blue background.
// Prints its id (decimal) on stdout, then obeys lines on stdin:
//   resize W H    changes its size
//   destroy       destroys it
//   pixmap        makes a pixmap and answers its id (decimal) in place of "ok"
// and ends at the end of input.
// Use: host_window X Y W H

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "use: host_window X Y W H\n");
    return 2;
  }
  const int x = std::atoi(argv[1]), y = std::atoi(argv[2]);
  const int width = std::atoi(argv[3]), height = std::atoi(argv[4]);
  int screenNumber = 0;
  xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(connection)) {
    std::fprintf(stderr, "host_window: no X display\n");
    return 1;
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
  for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&screens);
  const xcb_screen_t* screen = screens.data;

  const xcb_window_t window = xcb_generate_id(connection);
  const std::uint32_t values[] = {0x000040u, 1u};  // background pixel, override-redirect
  xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, x, y, width, height, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                    XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
  xcb_map_window(connection, window);
  xcb_flush(connection);
  std::cout << window << std::endl;

  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    if (command == "resize") {
      std::uint32_t size[2] = {0, 0};
      words >> size[0] >> size[1];
      xcb_configure_window(connection, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                           size);
    } else if (command == "destroy") {
      xcb_destroy_window(connection, window);
    } else if (command == "pixmap") {
      const xcb_pixmap_t pixmap = xcb_generate_id(connection);
      xcb_create_pixmap(connection, screen->root_depth, pixmap, window, 64, 64);
      xcb_flush(connection);
      std::cout << pixmap << std::endl;
      continue;
    }
    xcb_flush(connection);
    std::cout << "ok" << std::endl;
  }
  xcb_disconnect(connection);
  return 0;
}
