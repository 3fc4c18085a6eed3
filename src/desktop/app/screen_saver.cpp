#include "desktop/app/screen_saver.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

namespace quil {
namespace {

constexpr const char* kService = "org.freedesktop.ScreenSaver";
constexpr const char* kPath = "/org/freedesktop/ScreenSaver";
constexpr const char* kInterface = "org.freedesktop.ScreenSaver";
constexpr int kTimeoutMs = 1000;

bool ServiceAvailable(QDBusConnection& bus) {
    if (!bus.isConnected() || !bus.interface()) return false;
    const QDBusReply<bool> registered = bus.interface()->isServiceRegistered(kService);
    return registered.isValid() && registered.value();
}

}  // namespace

bool ScreenSaverInhibitor::Inhibit() {
    if (active_) return true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!ServiceAvailable(bus)) return false;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "Inhibit");
    call << QString("Quil") << QString("Playing a game");
    const QDBusReply<uint> reply = bus.call(call, QDBus::Block, kTimeoutMs);
    if (!reply.isValid()) return false;
    cookie_ = reply.value();
    active_ = true;
    return true;
}

void ScreenSaverInhibitor::Release() {
    if (!active_) return;
    active_ = false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "UnInhibit");
    call << cookie_;
    bus.call(call, QDBus::Block, kTimeoutMs);
}

}  // namespace quil
