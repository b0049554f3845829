// damage_monitor: prints every change to the screen of an X server, as reported by the
// DAMAGE extension, with the CLOCK_MONOTONIC time (ns) at which the event arrived.
//
//   damage_monitor [-o FILE] [-a PIXELS] [-- COMMAND ARGS...]
//
// Lines written (one event a line, fields separated by spaces):
//   screen W H                 size of the root window
//   exec T PID                 COMMAND was started at time T (taken just before fork)
//   d T X Y W H                a damaged rectangle in root coordinates
//   complete T N X Y W H       first time at least PIXELS pixels of the screen are not
//                              black: T is the time of the damage event that showed it,
//                              N the count, X Y W H the box around them
//   mark T                     SIGUSR1 arrived at time T (the caller marks the bounds
//                              of its measuring interval this way)
//   end T                      the monitor was told to stop (SIGTERM or SIGINT)
//
// The damage object sits on the root window in raw-rectangle mode, so every drawing
// operation anywhere on the screen (the root and all its children) becomes one event
// and nothing has to be acknowledged. The screen is read back (XGetImage) only while
// the -a condition is still open, after each batch of events, so the check costs
// nothing once the first complete picture has been seen. Output is buffered and
// written out when the monitor stops, to keep its own wake-ups off the measurement.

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
  fprintf(stderr, "usage: damage_monitor [-o FILE] [-a PIXELS] [-- COMMAND ARGS...]\n");
  exit(2);
}

// Counts the pixels of the root window that are not (nearly) black and the box around
// them. Near-black (every channel below 16) counts as black so that dithering or a
// dark grid line does not make an empty screen look drawn.
static long count_lit_pixels(Display* display, Window root, int width, int height, int box[4]) {
  XImage* image = XGetImage(display, root, 0, 0, (unsigned)width, (unsigned)height, AllPlanes, ZPixmap);
  if (image == NULL) return -1;
  long lit = 0;
  int min_x = width, min_y = height, max_x = -1, max_y = -1;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      unsigned long pixel;
      if (image->bits_per_pixel == 32) {
        pixel = ((const uint32_t*)(image->data + (long)y * image->bytes_per_line))[x];
      } else {
        pixel = XGetPixel(image, x, y);
      }
      unsigned r = (unsigned)((pixel & image->red_mask) * 255 / (image->red_mask ? image->red_mask : 1));
      unsigned g = (unsigned)((pixel & image->green_mask) * 255 / (image->green_mask ? image->green_mask : 1));
      unsigned b = (unsigned)((pixel & image->blue_mask) * 255 / (image->blue_mask ? image->blue_mask : 1));
      if (r >= 16 || g >= 16 || b >= 16) {
        ++lit;
        if (x < min_x) min_x = x;
        if (x > max_x) max_x = x;
        if (y < min_y) min_y = y;
        if (y > max_y) max_y = y;
      }
    }
  }
  XDestroyImage(image);
  if (lit > 0) {
    box[0] = min_x;
    box[1] = min_y;
    box[2] = max_x - min_x + 1;
    box[3] = max_y - min_y + 1;
  } else {
    box[0] = box[1] = box[2] = box[3] = 0;
  }
  return lit;
}

int main(int argc, char** argv) {
  const char* output_path = NULL;
  long wanted_pixels = 0;
  char** command = NULL;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "-o") == 0 && i + 1 < argc) {
      output_path = argv[++i];
    } else if (strcmp(argv[i], "-a") == 0 && i + 1 < argc) {
      wanted_pixels = strtol(argv[++i], NULL, 10);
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

  if (command != NULL) {
    int64_t started = now_ns();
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
  int marks_written = 0;
  struct pollfd connection = {ConnectionNumber(display), POLLIN, 0};
  while (!stop_requested) {
    while (marks_written < marks_taken) {
      fprintf(out, "mark %lld\n", (long long)marks[marks_written++]);
    }
    int64_t last_event = 0;
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == event_base + XDamageNotify) {
        const XDamageNotifyEvent* damage = (const XDamageNotifyEvent*)&event;
        last_event = now_ns();
        fprintf(out, "d %lld %d %d %d %d\n", (long long)last_event, damage->area.x, damage->area.y,
                damage->area.width, damage->area.height);
      }
    }
    if (checking && last_event != 0) {
      int box[4] = {0, 0, 0, 0};
      long lit = count_lit_pixels(display, root, attributes.width, attributes.height, box);
      if (lit >= wanted_pixels) {
        fprintf(out, "complete %lld %ld %d %d %d %d\n", (long long)last_event, lit, box[0], box[1], box[2],
                box[3]);
        fflush(out);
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
