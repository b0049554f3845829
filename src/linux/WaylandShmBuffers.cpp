#include "linux/WaylandShmBuffers.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

#include <wayland-client.h>

#include "linux/WaylandClient.h"

namespace {

// At most this many buffers: one on screen, one the compositor may still read, one to draw.
constexpr int kMostBuffers = 3;

// A buffer of `bytes` in a new memfd, mapped at `*memory`; null on failure.
wl_buffer* CreateShmBuffer(WaylandClient& client, int width, int height, void** memory,
                           uint32_t format = WL_SHM_FORMAT_XRGB8888) {
  const int stride = width * 4;
  const size_t bytes = static_cast<size_t>(stride) * static_cast<size_t>(height);
  const int fd = memfd_create("varnok-board", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return nullptr;
  if (ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
    close(fd);
    return nullptr;
  }
  void* mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (mapped == MAP_FAILED) {
    close(fd);
    return nullptr;
  }
  // The compositor maps the memory too; its size may no longer change under it.
  fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_SEAL);
  wl_shm_pool* pool = wl_shm_create_pool(client.Shm(), fd, static_cast<int32_t>(bytes));
  wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, format);
  wl_shm_pool_destroy(pool);  // the buffer keeps the memory
  close(fd);
  *memory = mapped;
  return buffer;
}

}  // namespace

struct WaylandShmBuffers::Buffer {
  wl_buffer* buffer = nullptr;
  void* memory = nullptr;
  size_t bytes = 0;
  QImage image;     // over `memory`
  bool busy = false;
  QRegion stale;    // what differs from the front buffer

  static void Release(void* data, wl_buffer*) { static_cast<Buffer*>(data)->busy = false; }

  ~Buffer() {
    if (buffer != nullptr) wl_buffer_destroy(buffer);
    if (memory != nullptr) munmap(memory, bytes);
  }
};

WaylandShmBuffers::WaylandShmBuffers(WaylandClient& client, QSize pixels)
    : client_(client), pixels_(pixels) {}

WaylandShmBuffers::~WaylandShmBuffers() = default;

QImage& WaylandShmBuffers::ImageOf(Buffer* buffer) { return buffer->image; }
wl_buffer* WaylandShmBuffers::WlBufferOf(Buffer* buffer) { return buffer->buffer; }

WaylandShmBuffers::Buffer* WaylandShmBuffers::Create() {
  if (static_cast<int>(buffers_.size()) >= kMostBuffers || pixels_.isEmpty()) return nullptr;
  auto buffer = std::make_unique<Buffer>();
  buffer->buffer = CreateShmBuffer(client_, pixels_.width(), pixels_.height(), &buffer->memory);
  if (buffer->buffer == nullptr) return nullptr;
  buffer->bytes = static_cast<size_t>(pixels_.width()) * 4 * static_cast<size_t>(pixels_.height());
  buffer->image = QImage(static_cast<uchar*>(buffer->memory), pixels_.width(), pixels_.height(),
                         pixels_.width() * 4, QImage::Format_RGB32);
  static const wl_buffer_listener listener{&Buffer::Release};
  wl_buffer_add_listener(buffer->buffer, &listener, buffer.get());
  // A new buffer starts as the whole last picture; the memfd's zeros are black already.
  if (front_ != nullptr)
    std::memcpy(buffer->memory, front_->memory, buffer->bytes);
  buffers_.push_back(std::move(buffer));
  return buffers_.back().get();
}

WaylandShmBuffers::Buffer* WaylandShmBuffers::FreeBuffer() {
  for (const auto& buffer : buffers_)
    if (!buffer->busy) return buffer.get();
  return nullptr;
}

WaylandShmBuffers::Buffer* WaylandShmBuffers::Next() {
  client_.Dispatch();  // the releases read so far
  Buffer* buffer = FreeBuffer();
  if (buffer == nullptr) buffer = Create();
  if (buffer == nullptr) {
    // All of them are still on the compositor's side: it releases one once it has
    // taken in the next picture, which it has done by the end of a round trip.
    client_.Roundtrip();
    buffer = FreeBuffer();
  }
  if (buffer == nullptr) return nullptr;
  if (front_ != nullptr && buffer != front_ && !buffer->stale.isEmpty()) {
    const int stride = pixels_.width() * 4;
    for (const QRect& part : buffer->stale) {
      const QRect area = part & QRect(QPoint(0, 0), pixels_);
      for (int y = area.top(); y <= area.bottom(); ++y) {
        const size_t at = static_cast<size_t>(y) * stride + static_cast<size_t>(area.left()) * 4;
        std::memcpy(static_cast<char*>(buffer->memory) + at, static_cast<const char*>(front_->memory) + at,
                    static_cast<size_t>(area.width()) * 4);
      }
    }
  }
  buffer->stale = QRegion();
  return buffer;
}

void WaylandShmBuffers::Committed(Buffer* buffer, const QRegion& changed) {
  buffer->busy = true;
  for (const auto& other : buffers_)
    if (other.get() != buffer) other->stale += changed;
  front_ = buffer;
}

WaylandSolidBuffer::WaylandSolidBuffer(WaylandClient& client, uint32_t rgb) {
  void* memory = nullptr;
  buffer_ = CreateShmBuffer(client, 1, 1, &memory);
  if (memory == nullptr) return;
  *static_cast<uint32_t*>(memory) = 0xff000000u | rgb;
  munmap(memory, 4);
}

WaylandSolidBuffer::WaylandSolidBuffer(WaylandClient& client, Transparent) {
  void* memory = nullptr;
  buffer_ = CreateShmBuffer(client, 1, 1, &memory, WL_SHM_FORMAT_ARGB8888);
  if (memory == nullptr) return;
  *static_cast<uint32_t*>(memory) = 0;  // alpha 0
  munmap(memory, 4);
}

WaylandSolidBuffer::~WaylandSolidBuffer() {
  if (buffer_ != nullptr) wl_buffer_destroy(buffer_);
}
