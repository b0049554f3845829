#include "gui/DialogSupport.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QWidget>

QFont DialogFont(int pixelHeight) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(pixelHeight);
  // DejaVu Sans runs about an eighth wider than the face the dialogs were laid out
  // for; its semi-condensed width gives the texts their designed widths.
  font.setStretch(QFont::SemiCondensed);
  return font;
}

void CentreOnScreen(QWidget* window) {
  QScreen* screen = window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect area = screen->geometry();
  const QSize size = window->frameGeometry().size();
  window->move(area.x() + (area.width() - size.width()) / 2,
               area.y() + (area.height() - size.height()) / 2);
}

void SetAutoSizeText(QLabel* label, const QString& text, int height) {
  label->setText(text);
  label->setGeometry(label->x(), label->y(), label->fontMetrics().horizontalAdvance(text),
                     height);
}
