#pragma once
// The monitors besides the primary one while the full-screen saver runs: each gets a
// black window with the cursor hidden. Mouse activity over them goes to the saver window
// in its own coordinates, so the leaving rules see one pointer whichever monitor it is
// on. Monitors that come or go while the saver runs are followed; with one monitor there
// is nothing to do. The form's own handlers get the covers' mouse and keys.

#include <QObject>
#include <QWidget>

#include <map>
#include <memory>
#include <vector>

class QScreen;
class TForm;
class WaylandBlackCover;

class TMonitorCover final : public QWidget {
 public:
  TMonitorCover(QScreen* screen, TForm& form);
  ~TMonitorCover() override;
  // None while the black comes from elsewhere (Wayland: WaylandBlackCover).
  QPaintEngine* paintEngine() const override;

  // Covers its screen's whole area.
  void FollowScreen();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  // A point of the screen in the form's pixels.
  QPoint FormPoint(const QPoint& global) const;
  QScreen* screen_;
  TForm& form_;
  std::unique_ptr<WaylandBlackCover> black_;
};

class TOtherMonitorCovers final : public QObject {
 public:
  // Covers every monitor but the primary one now and whenever monitors change, until
  // the saver window hides.
  explicit TOtherMonitorCovers(TForm& form);
  ~TOtherMonitorCovers() override;


 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CoverScreens();
  void RemoveScreen(QScreen* screen);

  TForm& form_;
  std::map<QScreen*, std::unique_ptr<TMonitorCover>> covers_;
  // Covers hidden when the saver window went; freed with this object, since the event
  // that ended the saver may still be running in one of them.
  std::vector<std::unique_ptr<TMonitorCover>> hidden_;
  bool active_ = true;
};
