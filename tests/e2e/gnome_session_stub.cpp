// What the idle starter's test needs of a GNOME session that headless mutter does not
// give: input (through mutter's remote-desktop service, whose session lives as long as
// the client that made it, hence a program that stays) and a session manager whose idle
// inhibitor the test turns on and off. Commands on stdin, one a line:
//   move          the pointer a few pixels
//   inhibit on|off
// (Mutter 43 headless stops answering at a remote-desktop key event, so there are no
// keys.)
// Prints "ready" once input works.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QSocketNotifier>

#include <cstdio>
#include <iostream>
#include <string>

class SessionManager : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.gnome.SessionManager")

 public:
  bool inhibited = false;

 public slots:
  bool IsInhibited(uint flags) { return inhibited && (flags & 8) != 0; }
};

namespace {

QDBusMessage Call(const QString& path, const QString& interface, const QString& method,
                  const QVariantList& arguments = {}) {
  QDBusMessage call = QDBusMessage::createMethodCall("org.gnome.Mutter.RemoteDesktop", path,
                                                     interface, method);
  call.setArguments(arguments);
  return QDBusConnection::sessionBus().call(call);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  QDBusConnection bus = QDBusConnection::sessionBus();
  SessionManager manager;
  bus.registerObject("/org/gnome/SessionManager", &manager, QDBusConnection::ExportAllSlots);
  if (!bus.registerService("org.gnome.SessionManager")) {
    std::fprintf(stderr, "cannot own org.gnome.SessionManager\n");
    return 1;
  }
  const QDBusMessage created = Call("/org/gnome/Mutter/RemoteDesktop", "org.gnome.Mutter.RemoteDesktop",
                                    "CreateSession");
  if (created.type() != QDBusMessage::ReplyMessage) {
    std::fprintf(stderr, "no remote-desktop session: %s\n", qPrintable(created.errorMessage()));
    return 1;
  }
  const QString session = created.arguments().at(0).value<QDBusObjectPath>().path();
  const QString interface = "org.gnome.Mutter.RemoteDesktop.Session";
  Call(session, interface, "Start");
  std::puts("ready");
  std::fflush(stdout);

  QSocketNotifier input(0, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    std::string line;
    if (!std::getline(std::cin, line)) {
      application.quit();
      return;
    }
    if (line == "move") {
      Call(session, interface, "NotifyPointerMotionRelative", {8.0, 6.0});
    } else if (line == "inhibit on" || line == "inhibit off") {
      manager.inhibited = line == "inhibit on";
    }
  });
  return application.exec();
}

#include "gnome_session_stub.moc"
