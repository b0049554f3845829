// The Qt back end's bitmaps, canvas, timers and screen.

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include "forms/Backend.h"
#include "forms/Timers.h"
#include "forms/Screen.h"
#include "qt/QtForms.h"

namespace {

// A bitmap's images: the one it was loaded as (its size is the bitmap's logical size),
// and on demand the artwork for a screen of a higher scale. A resource "NAME" may have a
// twice-sized drawing "NAME@2x". Above scale 1 the bitmap is drawn from it: as it is
// where that is exactly the device's size, else reduced or enlarged smoothly once (for
// the last scale asked); at scale 1 and below, and without such a drawing, the 1x image.
class QtBitmapPeer final : public TBitmapPeer {
 public:
  QtBitmapPeer(QPixmap pixmap, std::string hiResName = {}, bool keepColourTable = false)
      : pixmap_(std::move(pixmap)), hiResName_(std::move(hiResName)),
        keepColourTable_(keepColourTable) {}
  TSize Size() const override { return {pixmap_.width(), pixmap_.height()}; }
  const QPixmap& Pixmap() const { return pixmap_; }

  const QPixmap& PixmapFor(qreal ratio) const {
    if (!WantsHighScaleArtwork(ratio) || hiResName_.empty()) return pixmap_;
    if (!hiResLoaded_) {
      hiResLoaded_ = true;
      const QImage image(QStringLiteral(":/pictures/") + QString::fromStdString(hiResName_));
      if (!image.isNull()) {
        hiRes_ = keepColourTable_ ? QPixmap::fromImage(image, Qt::NoFormatConversion)
                                  : QPixmap::fromImage(image);
        hiRes_.setDevicePixelRatio(2.0);
      }
    }
    if (hiRes_.isNull()) return pixmap_;
    const QSize device(qRound(pixmap_.width() * ratio), qRound(pixmap_.height() * ratio));
    if (hiRes_.size() == device) return hiRes_;
    if (scaled_.isNull() || scaled_.devicePixelRatio() != ratio) {
      scaled_ = hiRes_.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      scaled_.setDevicePixelRatio(ratio);
    }
    return scaled_;
  }

 private:
  QPixmap pixmap_;
  std::string hiResName_;
  bool keepColourTable_;
  mutable bool hiResLoaded_ = false;
  mutable QPixmap hiRes_;
  mutable QPixmap scaled_;  // for the last ratio asked, which it holds as its own
};

class QtTimerPeer final : public TTimerPeer {
 public:
  explicit QtTimerPeer(TTimer& timer) : timer_(timer) {
    QObject::connect(&qtimer_, &QTimer::timeout, [this] { timer_.Tick(); });
    Changed();
  }
  void Changed() override {
    qtimer_.setInterval(timer_.Interval());
    if (timer_.Enabled() && timer_.Interval() > 0) qtimer_.start();
    else qtimer_.stop();
  }

 private:
  TTimer& timer_;
  QTimer qtimer_;
};

}  // namespace

QColor QtColour(TColor colour) {
  return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

QRect QtRect(const TRect& r) { return QRect(r.Left, r.Top, r.Width, r.Height); }

TShiftState QtShiftState(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
  TShiftState shift = 0;
  if (modifiers & Qt::ShiftModifier) shift |= ssShift;
  if (modifiers & Qt::AltModifier) shift |= ssAlt;
  if (modifiers & Qt::ControlModifier) shift |= ssCtrl;
  if (buttons & Qt::LeftButton) shift |= ssLeft;
  if (buttons & Qt::RightButton) shift |= ssRight;
  if (buttons & Qt::MiddleButton) shift |= ssMiddle;
  return shift;
}

TMouseButton QtMouseButton(Qt::MouseButton button) {
  if (button == Qt::RightButton) return TMouseButton::mbRight;
  if (button == Qt::MiddleButton) return TMouseButton::mbMiddle;
  return TMouseButton::mbLeft;
}

// --- Bitmaps ---------------------------------------------------------------------------

// Pictures are read as images, never with QPixmap(path): that would also keep every
// picture ever shown in Qt's pixmap cache. With the colour table kept the pixmap holds
// the picture's own 8-bit palette; otherwise it is converted to the display's format
// once here, so drawing it is a plain copy.
std::shared_ptr<TBitmapPeer> LoadBitmapPeer(const std::string& name, bool keepColourTable,
                                            TSize size) {
  QImage image(QStringLiteral(":/pictures/") + QString::fromStdString(name));
  if (image.isNull()) return nullptr;
  const QSize scaled(size.Width, size.Height);
  if (!scaled.isEmpty() && image.size() != scaled)
    image = image.scaled(scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  QPixmap pixmap = keepColourTable ? QPixmap::fromImage(image, Qt::NoFormatConversion)
                                   : QPixmap::fromImage(image);
  return std::make_shared<QtBitmapPeer>(std::move(pixmap), HighScaleResourceName(name),
                                        keepColourTable);
}

const QPixmap& QtPixmapOf(const TBitmap& bitmap) {
  static const QPixmap none;
  const auto* peer = static_cast<const QtBitmapPeer*>(bitmap.Peer());
  return peer != nullptr ? peer->Pixmap() : none;
}

const QPixmap& QtPixmapOf(const TBitmap& bitmap, qreal devicePixelRatio) {
  const auto* peer = static_cast<const QtBitmapPeer*>(bitmap.Peer());
  return peer != nullptr ? peer->PixmapFor(devicePixelRatio) : QtPixmapOf(bitmap);
}

TBitmap QtBitmap(QPixmap pixmap) {
  if (pixmap.isNull()) return {};
  return TBitmap(std::make_shared<QtBitmapPeer>(std::move(pixmap)));
}

// --- Canvas ----------------------------------------------------------------------------

void QtCanvas::FillRect(const TRect& rect) { painter_.fillRect(QtRect(rect), QtColour(Brush.Color)); }

void QtCanvas::FrameRect(const TRect& r) {
  const QColor colour = QtColour(Brush.Color);
  painter_.fillRect(QRect(r.Left, r.Top, r.Width, 1), colour);
  painter_.fillRect(QRect(r.Left, r.Bottom() - 1, r.Width, 1), colour);
  painter_.fillRect(QRect(r.Left, r.Top, 1, r.Height), colour);
  painter_.fillRect(QRect(r.Right() - 1, r.Top, 1, r.Height), colour);
}

void QtCanvas::Draw(int x, int y, const TBitmap& bitmap) {
  painter_.drawPixmap(QPoint(x, y), QtPixmapOf(bitmap, painter_.device()->devicePixelRatioF()));
}

// --- Timers ----------------------------------------------------------------------------

std::unique_ptr<TTimerPeer> CreateTimerPeer(TTimer& timer) {
  return std::make_unique<QtTimerPeer>(timer);
}
