#pragma once
// WaylandBlackWindow: a window's Wayland surface showing plain black from a buffer of one
// pixel, stretched to the window's size by wp_viewporter, instead of a buffer of Qt's as
// large as the screen. The compositor draws it; the client holds four bytes.
//
// Show() puts the black on the surface and commits it; Commit() commits the surface
// again (its sub-surfaces' new positions show then); Hide() gives the surface back to
// Qt's painting, which the next paint of the window commits. Qt must paint nothing on
// the surface while it is shown (WaylandBoardDrawing sees to that). GUI thread only.

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QWidget>
#include <QWindow>

#include <memory>

class WaylandClient;
class WaylandSolidBuffer;
struct wl_surface;
struct wp_viewport;

class WaylandBlackWindow {
 public:
  explicit WaylandBlackWindow(WaylandClient& client);
  ~WaylandBlackWindow();
  WaylandBlackWindow(const WaylandBlackWindow&) = delete;
  WaylandBlackWindow& operator=(const WaylandBlackWindow&) = delete;

  // Black over `size` (logical pixels) on `surface`, committed.
  void Show(wl_surface* surface, QSize size);
  void Commit();
  // Leaves the surface to Qt, with Qt's buffer scale (its device pixel ratio) again.
  // `surfaceAlive` is false when Qt has destroyed the surface already.
  void Hide(int qtScale, bool surfaceAlive);
  bool Shown() const { return viewport_ != nullptr; }
  // Whether its one-pixel buffer could be made (shared memory).
  bool Usable() const;

 private:
  WaylandClient& client_;
  std::unique_ptr<WaylandSolidBuffer> black_;
  wl_surface* surface_ = nullptr;
  wp_viewport* viewport_ = nullptr;
  QSize size_;
};

// A top-level window that only ever shows black (a cover of another monitor), kept black
// by a WaylandBlackWindow on its surface from its first expose on, for as long as this
// object lives: Qt paints nothing of it and keeps no buffer for it. Null off Wayland and
// where WaylandClient::Shared() is null. The window's class must return nullptr from
// paintEngine() while it has Qt::WA_PaintOnScreen.
class WaylandBlackCover final : public QObject {
 public:
  static std::unique_ptr<WaylandBlackCover> Attach(QWidget* window);
  ~WaylandBlackCover() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  WaylandBlackCover(QWidget* window, std::shared_ptr<WaylandClient> client);
  // Qt stops painting the window; its surface gets the black from the next expose on.
  void TakeOver();
  void Show();

  QPointer<QWidget> window_;
  QPointer<QWindow> handle_;
  std::shared_ptr<WaylandClient> client_;
  WaylandBlackWindow black_;
  wl_surface* surface_ = nullptr;
};
