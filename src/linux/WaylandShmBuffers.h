#pragma once
// Shared-memory buffers for a Wayland surface whose picture changes a little at a time
// (the saver's board): a few buffers of one size, each an memfd mapped here and shared
// with the compositor, 32 bits a pixel as xrgb8888 = QImage::Format_RGB32.
//
// A buffer is busy from its commit until the compositor releases it. Next() hands out a
// buffer that is free, brought up to date with the last one committed by copying only
// the parts that changed since it was last committed itself (a new buffer copies the
// whole picture); the caller draws the step's changes into it and calls Committed().
// So each step copies and draws only the changed cells, whichever buffer it lands in.

#include <QImage>
#include <QRegion>
#include <QSize>

#include <memory>
#include <vector>

struct wl_buffer;
class WaylandClient;

class WaylandShmBuffers {
 public:
  // Buffers of `pixels` device pixels.
  WaylandShmBuffers(WaylandClient& client, QSize pixels);
  ~WaylandShmBuffers();
  WaylandShmBuffers(const WaylandShmBuffers&) = delete;
  WaylandShmBuffers& operator=(const WaylandShmBuffers&) = delete;

  struct Buffer;
  // A free buffer holding the last committed picture (none yet: black), or null when
  // none could be had (no memory, or the compositor keeps them all).
  Buffer* Next();
  // `buffer` was attached and committed; `changed` (device pixels) is what differs from
  // the buffer committed before it.
  void Committed(Buffer* buffer, const QRegion& changed);

  static QImage& ImageOf(Buffer* buffer);
  static wl_buffer* WlBufferOf(Buffer* buffer);
  int Count() const { return static_cast<int>(buffers_.size()); }

 private:
  Buffer* Create();
  Buffer* FreeBuffer();

  WaylandClient& client_;
  QSize pixels_;
  std::vector<std::unique_ptr<Buffer>> buffers_;
  Buffer* front_ = nullptr;  // the last committed
};

// A one-pixel buffer of one colour (0xRRGGBB), for a surface that shows a plain colour
// scaled by wp_viewporter; or of no colour at all, for a surface that must be there
// without showing anything.
class WaylandSolidBuffer {
 public:
  WaylandSolidBuffer(WaylandClient& client, uint32_t rgb);
  struct Transparent {};
  WaylandSolidBuffer(WaylandClient& client, Transparent);
  ~WaylandSolidBuffer();
  WaylandSolidBuffer(const WaylandSolidBuffer&) = delete;
  WaylandSolidBuffer& operator=(const WaylandSolidBuffer&) = delete;
  wl_buffer* Get() const { return buffer_; }

 private:
  wl_buffer* buffer_ = nullptr;
};
