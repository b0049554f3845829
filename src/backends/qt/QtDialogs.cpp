// The Qt back end's application title, busy pointer and message boxes.

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>

#include "forms/Backend.h"
#include "qt/QtDialogsInWindow.h"
#include "qt/QtForms.h"

const std::string& ApplicationTitle() {
  static std::string title;
  title = QCoreApplication::applicationName().toStdString();
  return title;
}

void SetApplicationTitle(const std::string& title) {
  QCoreApplication::setApplicationName(ToQt(title));
}

void SetBusyCursor(bool busy) {
  if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
  else QApplication::restoreOverrideCursor();
}

namespace {

// The information box. Without a window manager a new window gets no keyboard focus
// unless it asks for it, and then Enter would not reach its OK button.
class QtInformationBox final : public QMessageBox {
 public:
  QtInformationBox(const QString& text, QWidget* parent)
      : QMessageBox(QMessageBox::Information, QCoreApplication::applicationName(), text,
                    QMessageBox::Ok, parent) {}

 protected:
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);
    activateWindow();
  }
};

}  // namespace

void ShowInformationBox(TForm* owner, const std::string& text) {
  QString lines = ToQt(text);
  lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QWidget* ownerWidget = owner != nullptr ? QtWidgetOf(*owner) : nullptr;
  QtInformationBox box(lines, ownerWidget);
  if (DrawsDialogInside(ownerWidget)) ExecInside(box, *ownerWidget);
  else box.exec();
}

void ShowErrorBox(TForm* owner, const std::string& message) {
  QMessageBox::critical(owner != nullptr ? QtWidgetOf(*owner) : nullptr,
                        QCoreApplication::applicationName(), ToQt(message));
}
