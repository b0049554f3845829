#pragma once
// Bitmaps of the program's own resources, the picture an image control shows, a list of
// same-sized images, and the drawing surface they are drawn on.

#include <memory>
#include <string>
#include <vector>

#include "forms/Graphics.h"

// Artwork for screens of a higher scale: a bitmap resource "NAME" may have a drawing at
// twice its size, "NAME@2x". Every back end draws a bitmap from that drawing at any scale
// above 1 (as it is at 2, reduced or enlarged smoothly at other scales) and from "NAME"
// at scale 1 and below.
inline std::string HighScaleResourceName(const std::string& name) { return name + "@2x"; }
inline bool WantsHighScaleArtwork(double scale) { return scale > 1.0; }

// The back end's image behind a bitmap (forms/Backend.h).
class TBitmapPeer {
 public:
  virtual ~TBitmapPeer() = default;
  virtual TSize Size() const = 0;
};

// A bitmap. Loaded images are never changed afterwards, so a copy shares its image with
// the original: copying a bitmap costs no pixels.
class TBitmap {
 public:
  TBitmap() = default;
  // For back ends: a bitmap of an image they made.
  explicit TBitmap(std::shared_ptr<TBitmapPeer> peer) : peer_(std::move(peer)) {}

  // Loads the program's bitmap resource `name` in place of the current image. With
  // `keepColourTable` the bitmap keeps the resource's own colour table (for an 8-bit
  // display); otherwise it is converted once to the display's pixel format. False, and
  // the bitmap empty, when there is no such resource.
  bool LoadFromResourceName(const std::string& name, bool keepColourTable = false);
  // The same in the display's format, scaled smoothly to `size` where it differs.
  bool LoadScaledFromResourceName(const std::string& name, TSize size);

  bool Empty() const { return peer_ == nullptr; }
  int Width() const { return peer_ ? peer_->Size().Width : 0; }
  int Height() const { return peer_ ? peer_->Size().Height : 0; }

  TBitmapPeer* Peer() const { return peer_.get(); }
  // The image as shared by the bitmaps that hold it (a back end's cache may watch it go).
  const std::shared_ptr<TBitmapPeer>& SharedPeer() const { return peer_; }

 private:
  std::shared_ptr<TBitmapPeer> peer_;
};

// What an image control shows: its own copy of a bitmap.
class TPicture {
 public:
  TBitmap Bitmap;
  void Assign(const TBitmap& bitmap) { Bitmap = bitmap; }
};

// Images of one size, fixed when the list is made, numbered from 0 in the order added.
// Without a mask the images are stored and drawn opaque.
class TImageList {
 public:
  TImageList(int width, int height) : width_(width), height_(height) {}

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Masked = false;

  void Clear() { images_.clear(); }
  void Add(const TBitmap& bitmap) { images_.push_back(bitmap); }
  int Count() const { return static_cast<int>(images_.size()); }
  // Copies image `index` into `bitmap`.
  void GetBitmap(int index, TBitmap& bitmap) const { bitmap = images_.at(index); }
  const TBitmap& operator[](int index) const { return images_.at(index); }

 private:
  int width_;
  int height_;
  std::vector<TBitmap> images_;
};

struct TBrush {
  TColor Color = clBlack;
};

// A control's drawing surface while it paints, in the control's own pixels; what lies
// outside the area being painted is cut off.
class TCanvas {
 public:
  virtual ~TCanvas() = default;
  // The colour FillRect and FrameRect use.
  TBrush Brush;
  virtual void FillRect(const TRect& rect) = 0;
  // A one-pixel line just inside the rectangle's edge.
  virtual void FrameRect(const TRect& rect) = 0;
  // The bitmap unscaled, its top-left corner at (x, y).
  virtual void Draw(int x, int y, const TBitmap& bitmap) = 0;
};
