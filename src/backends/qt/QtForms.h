#pragma once
// The Qt back end's own view of the forms framework: the native widget behind a control,
// for the Linux-only parts that work on Qt widgets directly and for tests.

#include <functional>

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QRect>

#include "forms/Controls.h"
#include "forms/Forms.h"

class QKeyEvent;
class QPainter;
class QRadioButton;
class QWidget;

// The widget that shows `control`; null once Qt has deleted it.
QWidget* QtWidgetOf(const TControl& control);

// The button of a radio group's item.
QRadioButton* QtRadioButtonOf(const TRadioGroup& group, int index);

// Something beside Qt that draws in a form's window (on X11, the X server's own black
// and board): told before every repaint the form asks for, so that it can take the window
// over or hand it back. While it draws the whole window it sets Qt's WA_PaintOnScreen,
// and the form's window then paints nothing of its own.
class QtWindowPainter {
 public:
  virtual ~QtWindowPainter() = default;
  virtual void BeforeRepaint() = 0;
};
// Tells `painter` (null: none) of every repaint `form` asks for (Invalidate, Repaint).
void SetQtWindowPainter(TForm& form, QtWindowPainter* painter);

// Makes `form` stay above `owner`, a window that is not a form of the framework.
void SetQtOwner(TForm& form, QWidget* owner);

// The Qt font for a font of the framework: the design's faces are stood in for by fonts
// that have every Czech letter.
QFont QtFont(const TFont& font);

QColor QtColour(TColor colour);
QRect QtRect(const TRect& rect);
TShiftState QtShiftState(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);
TMouseButton QtMouseButton(Qt::MouseButton button);
// A key release's virtual-key code (forms/Graphics.h); the commands' letters found by
// their place where the keyboard layout has no Latin letters.
int QtVirtualKey(const QKeyEvent& event);
// Whether a key release ends a key press, rather than repeating a held key.
bool QtIsKeyUp(const QKeyEvent& event);

// A bitmap's pixmap (a null one for an empty bitmap), and a bitmap of a pixmap.
const QPixmap& QtPixmapOf(const TBitmap& bitmap);
// The bitmap's pixmap for a device of that pixel ratio: above 1, drawn from the
// twice-sized artwork where the resource has one, with the ratio as its own, so that
// drawn at the bitmap's logical size it fills the device's pixels one to one.
const QPixmap& QtPixmapOf(const TBitmap& bitmap, qreal devicePixelRatio);
TBitmap QtBitmap(QPixmap pixmap);

// The framework's canvas on a painter.
class QtCanvas final : public TCanvas {
 public:
  explicit QtCanvas(QPainter& painter) : painter_(painter) {}
  void FillRect(const TRect& rect) override;
  void FrameRect(const TRect& rect) override;
  void Draw(int x, int y, const TBitmap& bitmap) override;

 private:
  QPainter& painter_;
};

// ---- Between the back end's own files --------------------------------------------------

QString ToQt(const std::string& text);
// A font colour other than the system's text colour goes into the widget's palette.
void ApplyFontColour(QWidget* widget, const TFont& font);
// The widget behind a control's peer (not a form's: QtWidgetOf takes both).
QWidget* QtControlWidget(const TControl& control);
