// Texts and fonts between the framework and Qt.

#include <QPalette>
#include <QWidget>

#include "qt/QtForms.h"

QString ToQt(const std::string& text) { return QString::fromStdString(text); }

QFont QtFont(const TFont& font) {
  // DejaVu Sans has every Czech letter. It runs about an eighth wider than the dialogs'
  // face, "MS Sans Serif": its semi-condensed width gives the texts their designed widths.
  QFont qfont(QStringLiteral("DejaVu Sans"));
  qfont.setPixelSize(font.Height);
  if (font.Name == "MS Sans Serif") qfont.setStretch(QFont::SemiCondensed);
  if (font.Weight != fwNormal) qfont.setWeight(QFont::Weight(font.Weight));
  return qfont;
}

// A font colour other than the system's text colour goes into the palette.
void ApplyFontColour(QWidget* widget, const TFont& font) {
  if (font.Color == clWindowText) return;
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText,
                   QColor(font.Color & 0xFF, (font.Color >> 8) & 0xFF, (font.Color >> 16) & 0xFF));
  widget->setPalette(palette);
}
