#pragma once
// WaylandNoScanOut: a transparent sub-surface of one pixel under a window's own surface,
// which keeps the compositor composing the window's output instead of showing the
// window's buffer there as it is (direct scan-out).
//
// Why: sway 1.7 scans out a full-screen window that is the only surface on its output
// while no cursor is drawn there, as the game's window is when the pointer rests on
// another output. Its record of whether it was scanning out is one for all outputs, so
// with our black window full screen on a second output, the first output is not redrawn
// whole when its scan-out stops (for each screenshot, for a cursor): it shows the picture
// composed before the game, black, with only the parts Qt changed since (the clock's
// digits), until something repaints it all. Measured on headless sway with two outputs
// and the pointer on the second: after H, black for as long as anyone waited; with
// sway's scan-out turned off (sway -D noscanout), the game at once. While the board
// has a sub-surface of its own the window has two surfaces and is never scanned out;
// this one gives it two when Qt paints it all.
//
// GUI thread only.

struct wl_subsurface;
struct wl_surface;
class WaylandClient;
class WaylandSolidBuffer;

#include <memory>

class WaylandNoScanOut {
 public:
  explicit WaylandNoScanOut(WaylandClient& client);
  ~WaylandNoScanOut();
  WaylandNoScanOut(const WaylandNoScanOut&) = delete;
  WaylandNoScanOut& operator=(const WaylandNoScanOut&) = delete;

  // The sub-surface under `parent`; it shows with the parent's next commit. Nothing
  // changes when it is there already.
  void Attach(wl_surface* parent);
  // Takes it away; call before the parent is destroyed.
  void Detach();

 private:
  WaylandClient& client_;
  std::unique_ptr<WaylandSolidBuffer> clear_;
  wl_surface* parent_ = nullptr;
  wl_surface* surface_ = nullptr;
  wl_subsurface* subsurface_ = nullptr;
};
