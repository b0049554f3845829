/*
 * Hangs a one-pixel transparent sub-surface beneath one parent at a time. The buffer is made once
 * and reused, while the surface pair is built by Attach() and torn down by Detach(), also when the
 * parent changes.
 */
#include "linux/WaylandNoScanOut.h"

#include <wayland-client.h>

#include "linux/WaylandClient.h"
#include "linux/WaylandShmBuffers.h"

WaylandNoScanOut::WaylandNoScanOut(WaylandClient& client)
    : client_(client),
      clear_(std::make_unique<WaylandSolidBuffer>(client, WaylandSolidBuffer::Transparent{})) {}

WaylandNoScanOut::~WaylandNoScanOut() { Detach(); }

void WaylandNoScanOut::Attach(wl_surface* parent) {
  if (parent == parent_ || parent == nullptr || clear_->Get() == nullptr) return;
  Detach();
  parent_ = parent;
  surface_ = wl_compositor_create_surface(client_.Compositor());
  subsurface_ = wl_subcompositor_get_subsurface(client_.Subcompositor(), surface_, parent);
  wl_subsurface_set_desync(subsurface_);
  wl_subsurface_set_position(subsurface_, 0, 0);
  // Beneath the window's own picture, and no target for input.
  wl_subsurface_place_below(subsurface_, parent);
  wl_region* nothing = wl_compositor_create_region(client_.Compositor());
  // An empty region refuses all input; a null one would accept it everywhere.
  wl_surface_set_input_region(surface_, nothing);
  wl_region_destroy(nothing);
  wl_surface_attach(surface_, clear_->Get(), 0, 0);
  wl_surface_damage_buffer(surface_, 0, 0, 1, 1);
  // This applies the buffer and the input region; position and stacking wait for the parent's
  // commit.
  wl_surface_commit(surface_);
  client_.Flush();
}

void WaylandNoScanOut::Detach() {
  if (subsurface_ == nullptr) return;
  wl_subsurface_destroy(subsurface_);
  wl_surface_destroy(surface_);
  subsurface_ = nullptr;
  surface_ = nullptr;
  parent_ = nullptr;
  client_.Flush();
}
