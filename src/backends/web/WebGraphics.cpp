// Bitmaps of the browser back end: the program's BMP resources decoded once into a
// canvas of the page each, and drawn at the page's device pixel ratio. Where the
// resources hold a twice-sized "NAME@2x" and the page's ratio is above 1, that one is
// drawn, in the 1x image's logical size (the browser reduces it smoothly between 1 and 2).

#include <emscripten/html5.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "forms/Backend.h"
#include "forms/Resources.h"
#include "web/WebCanvas.h"
#include "web/WebPage.h"

namespace {

class WebBitmapPeer final : public TBitmapPeer {
 public:
  WebBitmapPeer(int image, TSize size) : image_(image), size_(size) {}
  TSize Size() const override { return size_; }
  int Image() const { return image_; }

 private:
  int image_;
  TSize size_;
};

struct Decoded {
  int image = 0;  // the page's canvas; 0 when the resource is no bitmap we read
  TSize size;
};

std::uint32_t Word(std::span<const std::uint8_t> b, std::size_t at, int bytes) {
  std::uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | b[at + i];
  return value;
}

// An uncompressed BMP of 8, 24 or 32 bits per pixel into RGBA rows, top row first.
Decoded DecodeBmp(std::span<const std::uint8_t> b) {
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return {};
  const std::uint32_t offset = Word(b, 10, 4);
  const std::uint32_t headerSize = Word(b, 14, 4);
  const int width = static_cast<std::int32_t>(Word(b, 18, 4));
  const int rawHeight = static_cast<std::int32_t>(Word(b, 22, 4));
  const int bits = static_cast<int>(Word(b, 28, 2));
  const std::uint32_t compression = Word(b, 30, 4);
  const int height = rawHeight < 0 ? -rawHeight : rawHeight;
  if (width <= 0 || height <= 0 || width > 8192 || height > 8192 || compression != 0 ||
      (bits != 8 && bits != 24 && bits != 32))
    return {};
  const std::size_t stride = (static_cast<std::size_t>(width) * bits / 8 + 3) & ~std::size_t{3};
  if (offset + stride * height > b.size()) return {};
  std::uint32_t colours = bits == 8 ? Word(b, 46, 4) : 0;
  if (bits == 8 && colours == 0) colours = 256;
  const std::size_t palette = 14 + headerSize;
  if (palette + colours * 4 > offset) return {};
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    const std::size_t row = offset + stride * (rawHeight < 0 ? y : height - 1 - y);
    std::uint8_t* out = &rgba[static_cast<std::size_t>(y) * width * 4];
    for (int x = 0; x < width; ++x, out += 4) {
      const std::uint8_t* in;
      if (bits == 8) {
        const std::uint8_t index = b[row + x];
        in = index < colours ? &b[palette + index * 4u] : &b[palette];
      } else {
        in = &b[row + static_cast<std::size_t>(x) * (bits / 8)];
      }
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
      out[3] = 255;
    }
  }
  return {vk_bitmap(rgba.data(), width, height), {width, height}};
}

const Decoded& Load(const std::string& name) {
  static std::map<std::string, Decoded> loaded;
  auto found = loaded.find(name);
  if (found == loaded.end()) found = loaded.emplace(name, DecodeBmp(ResourceBytes("pictures", name))).first;
  return found->second;
}

}  // namespace

std::shared_ptr<TBitmapPeer> LoadBitmapPeer(const std::string& name, bool, TSize scaled) {
  const Decoded& plain = Load(name);
  if (plain.image == 0) return nullptr;
  const TSize size = scaled.Width > 0 && scaled.Height > 0 ? scaled : plain.size;
  if (WantsHighScaleArtwork(emscripten_get_device_pixel_ratio())) {
    const Decoded& twice = Load(HighScaleResourceName(name));
    if (twice.image != 0) return std::make_shared<WebBitmapPeer>(twice.image, size);
  }
  return std::make_shared<WebBitmapPeer>(plain.image, size);
}

void WebCanvas::FillRect(const TRect& r) {
  const TRect cut = Intersect(r, bounds_);
  if (!cut.Empty()) vk_fill(cut.Left + x_, cut.Top + y_, cut.Width, cut.Height, Brush.Color);
}

// Four one-pixel edges: the same device pixels as the fills of the neighbours they meet.
void WebCanvas::FrameRect(const TRect& r) {
  if (r.Empty()) return;
  FillRect({r.Left, r.Top, r.Width, 1});
  if (r.Height > 1) FillRect({r.Left, r.Bottom() - 1, r.Width, 1});
  FillRect({r.Left, r.Top + 1, 1, r.Height - 2});
  if (r.Width > 1) FillRect({r.Right() - 1, r.Top + 1, 1, r.Height - 2});
}

void WebCanvas::Draw(int x, int y, const TBitmap& bitmap) {
  const auto* peer = static_cast<const WebBitmapPeer*>(bitmap.Peer());
  if (peer == nullptr) return;
  const TRect whole{x, y, peer->Size().Width, peer->Size().Height};
  const TRect cut = Intersect(whole, bounds_);
  if (cut.Empty()) return;
  vk_draw(peer->Image(), whole.Left + x_, whole.Top + y_, whole.Width, whole.Height,
          cut.Left + x_, cut.Top + y_, cut.Width, cut.Height);
}
