// damage_monitor: prints every change to the screen of an X server, as reported by the
// DAMAGE extension, with the CLOCK_MONOTONIC time (ns) at which the event arrived.
//
//   damage_monitor [-o FILE] [-a PIXELS [-t MS]] [-- COMMAND ARGS...]
//
// Lines written (one event a line, fields separated by spaces):
//   screen W H                 size of the root window
//   exec T PID                 COMMAND was started at time T (taken just before fork)
//   d T X Y W H                a damaged rectangle in root coordinates
//   complete T N X Y W H       first time at least PIXELS pixels of the screen are not
//                              black: T is the time of the damage event that showed it,
//                              N the count, X Y W H the box around them
//   incomplete T N             the check gave up at time T with N pixels lit
//   mark T                     SIGUSR1 arrived at time T (the caller marks the bounds
//                              of its measuring interval this way)
//   end T                      the monitor was told to stop (SIGTERM or SIGINT)
//
// The damage object sits on the root window in raw-rectangle mode, so every drawing
// operation anywhere on the screen (the root and all its children) becomes one event
// and nothing has to be acknowledged. For -a, the monitor keeps a map of the lit
// pixels and after each batch of events reads back (XGetImage) only the box around
// that batch's rectangles; it stops reading once the condition holds, or MS
// milliseconds after the start (default 2000), so that it does not load the X server
// while the caller measures. Output is buffered and written out when the monitor
// stops, to keep its own wake-ups off the measurement.

#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static volatile sig_atomic_t stop_requested = 0;

static int64_t now_ns(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (int64_t)ts.tv_sec * 1000000000 + ts.tv_nsec;
}

static void on_stop(int signal_number) {
  (void)signal_number;
  stop_requested = 1;
}

// Marks are stamped in the handler (clock_gettime is async-signal-safe) and written
// out by the main loop.
enum { kMaxMarks = 64 };
static int64_t marks[kMaxMarks];
static volatile sig_atomic_t marks_taken = 0;

static void on_mark(int signal_number) {
  (void)signal_number;
  if (marks_taken < kMaxMarks) {
    marks[marks_taken] = now_ns();
    marks_taken = marks_taken + 1;
  }
}

static void usage(void) {
  fprintf(stderr, "usage: damage_monitor [-o FILE] [-a PIXELS [-t MS]] [-- COMMAND ARGS...]\n");
  exit(2);
}

// The screen's lit pixels (not nearly black), kept up to date by reading back only the
// parts that changed. Near-black (every channel below 16) counts as black so that a
// dark separator or dithering does not make an empty screen look drawn.
typedef struct {
  int width, height;
  unsigned char* lit;  // one byte a pixel: 1 when lit
  long count;
} LitMap;

static int is_lit(const XImage* image, unsigned long pixel) {
  unsigned long r = (pixel & image->red_mask) * 255 / (image->red_mask ? image->red_mask : 1);
  unsigned long g = (pixel & image->green_mask) * 255 / (image->green_mask ? image->green_mask : 1);
  unsigned long b = (pixel & image->blue_mask) * 255 / (image->blue_mask ? image->blue_mask : 1);
  return r >= 16 || g >= 16 || b >= 16;
}

// Reads back the rectangle (x0, y0)-(x1, y1) exclusive and updates the map.
static void refresh_lit(Display* display, Window root, LitMap* map, int x0, int y0, int x1, int y1) {
  if (x0 < 0) x0 = 0;
  if (y0 < 0) y0 = 0;
  if (x1 > map->width) x1 = map->width;
  if (y1 > map->height) y1 = map->height;
  if (x1 <= x0 || y1 <= y0) return;
  XImage* image = XGetImage(display, root, x0, y0, (unsigned)(x1 - x0), (unsigned)(y1 - y0), AllPlanes, ZPixmap);
  if (image == NULL) return;
  for (int y = y0; y < y1; ++y) {
    unsigned char* row = map->lit + (long)y * map->width;
    for (int x = x0; x < x1; ++x) {
      unsigned long pixel = image->bits_per_pixel == 32
          ? ((const uint32_t*)(image->data + (long)(y - y0) * image->bytes_per_line))[x - x0]
          : XGetPixel(image, x - x0, y - y0);
      unsigned char now = (unsigned char)is_lit(image, pixel);
      map->count += (long)now - (long)row[x];
      row[x] = now;
    }
  }
  XDestroyImage(image);
}

// The box around every lit pixel: x, y, width, height.
static void lit_box(const LitMap* map, int box[4]) {
  int min_x = map->width, min_y = map->height, max_x = -1, max_y = -1;
  for (int y = 0; y < map->height; ++y) {
    for (int x = 0; x < map->width; ++x) {
      if (!map->lit[(long)y * map->width + x]) continue;
      if (x < min_x) min_x = x;
      if (x > max_x) max_x = x;
      if (y < min_y) min_y = y;
      if (y > max_y) max_y = y;
    }
  }
  if (max_x < 0) {
    box[0] = box[1] = box[2] = box[3] = 0;
  } else {
    box[0] = min_x;
    box[1] = min_y;
    box[2] = max_x - min_x + 1;
    box[3] = max_y - min_y + 1;
  }
}

int main(int argc, char** argv) {
  const char* output_path = NULL;
  long wanted_pixels = 0;
  long check_ms = 2000;
  char** command = NULL;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "-o") == 0 && i + 1 < argc) {
      output_path = argv[++i];
    } else if (strcmp(argv[i], "-a") == 0 && i + 1 < argc) {
      wanted_pixels = strtol(argv[++i], NULL, 10);
    } else if (strcmp(argv[i], "-t") == 0 && i + 1 < argc) {
      check_ms = strtol(argv[++i], NULL, 10);
    } else if (strcmp(argv[i], "--") == 0) {
      if (i + 1 >= argc) usage();
      command = argv + i + 1;
      break;
    } else {
      usage();
    }
  }

  FILE* out = stdout;
  if (output_path != NULL) {
    out = fopen(output_path, "w");
    if (out == NULL) {
      perror(output_path);
      return 1;
    }
  }
  static char buffer[1 << 20];
  setvbuf(out, buffer, _IOFBF, sizeof buffer);

  Display* display = XOpenDisplay(NULL);
  if (display == NULL) {
    fprintf(stderr, "damage_monitor: cannot open display\n");
    return 1;
  }
  int event_base = 0, error_base = 0;
  if (!XDamageQueryExtension(display, &event_base, &error_base)) {
    fprintf(stderr, "damage_monitor: the X server has no DAMAGE extension\n");
    return 1;
  }
  Window root = DefaultRootWindow(display);
  XWindowAttributes attributes;
  XGetWindowAttributes(display, root, &attributes);
  XDamageCreate(display, root, XDamageReportRawRectangles);
  XSync(display, False);
  fprintf(out, "screen %d %d\n", attributes.width, attributes.height);

  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = on_stop;  // no SA_RESTART: ppoll returns EINTR and the loop ends
  sigaction(SIGTERM, &action, NULL);
  sigaction(SIGINT, &action, NULL);
  action.sa_handler = on_mark;
  sigaction(SIGUSR1, &action, NULL);
  signal(SIGPIPE, SIG_IGN);
  // The signals are let in only while the loop waits in ppoll, so none is missed
  // between the last look at the flags and the wait.
  sigset_t handled, waiting_mask;
  sigemptyset(&handled);
  sigaddset(&handled, SIGTERM);
  sigaddset(&handled, SIGINT);
  sigaddset(&handled, SIGUSR1);
  sigprocmask(SIG_BLOCK, &handled, &waiting_mask);

  int64_t started = now_ns();
  if (command != NULL) {
    pid_t child = fork();
    if (child < 0) {
      perror("fork");
      return 1;
    }
    if (child == 0) {
      close(ConnectionNumber(display));
      sigprocmask(SIG_SETMASK, &waiting_mask, NULL);
      signal(SIGTERM, SIG_DFL);
      signal(SIGINT, SIG_DFL);
      signal(SIGUSR1, SIG_DFL);
      signal(SIGPIPE, SIG_DFL);
      execvp(command[0], command);
      fprintf(stderr, "damage_monitor: cannot run %s: %s\n", command[0], strerror(errno));
      _exit(127);
    }
    fprintf(out, "exec %lld %d\n", (long long)started, (int)child);
    // The pid is needed by the caller while the run goes on.
    fflush(out);
  }

  int checking = wanted_pixels > 0;
  const int64_t check_until = started + (int64_t)check_ms * 1000000;
  LitMap map = {attributes.width, attributes.height, NULL, 0};
  if (checking) {
    map.lit = calloc((size_t)map.width * (size_t)map.height, 1);
    if (map.lit == NULL) return 1;
  }
  int marks_written = 0;
  struct pollfd connection = {ConnectionNumber(display), POLLIN, 0};
  while (!stop_requested) {
    while (marks_written < marks_taken) {
      fprintf(out, "mark %lld\n", (long long)marks[marks_written++]);
    }
    int64_t last_event = 0;
    int x0 = attributes.width, y0 = attributes.height, x1 = 0, y1 = 0;
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == event_base + XDamageNotify) {
        const XDamageNotifyEvent* damage = (const XDamageNotifyEvent*)&event;
        const XRectangle* area = &damage->area;
        last_event = now_ns();
        fprintf(out, "d %lld %d %d %d %d\n", (long long)last_event, area->x, area->y, area->width, area->height);
        if (area->x < x0) x0 = area->x;
        if (area->y < y0) y0 = area->y;
        if (area->x + area->width > x1) x1 = area->x + area->width;
        if (area->y + area->height > y1) y1 = area->y + area->height;
      }
    }
    if (checking && last_event != 0) {
      if (last_event > check_until) {
        checking = 0;
        fprintf(out, "incomplete %lld %ld\n", (long long)last_event, map.count);
        continue;
      }
      refresh_lit(display, root, &map, x0, y0, x1, y1);
      if (map.count >= wanted_pixels) {
        int box[4];
        lit_box(&map, box);
        fprintf(out, "complete %lld %ld %d %d %d %d\n", (long long)last_event, map.count, box[0], box[1], box[2],
                box[3]);
        checking = 0;
      }
      continue;  // events may have arrived during the read-back
    }
    if (ppoll(&connection, 1, NULL, &waiting_mask) < 0 && errno != EINTR) break;
  }
  while (marks_written < marks_taken) {
    fprintf(out, "mark %lld\n", (long long)marks[marks_written++]);
  }
  fprintf(out, "end %lld\n", (long long)now_ns());
  fflush(out);
  if (out != stdout) fclose(out);
  return 0;
}
