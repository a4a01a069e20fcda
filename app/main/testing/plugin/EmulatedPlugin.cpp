// Test equipment: the Qt generic plug-in "tachyra-emulated". Qt loads it
// while the program's QApplication is made, before the program's own code
// runs. With QV_EMULATED_NVI=127.0.0.N it points the device library's
// documented test seams at the emulated interface there: one host adapter
// 02-00-00-00-00-01 at 127.0.0.1/255.0.0.0 on loopback, and every broadcast
// to 127.0.0.N. Any other address leaves the plug-in inert. With
// QV_EMULATED_NVI_MAC, the MAC the emulated interface was started with, a
// probe of the interface's address finds that MAC as a probe of a device on
// Ethernet finds the device's (EmulatedNetwork); without it the host's own
// ARP is asked, which nothing on loopback answers. With QV_DRIVER_SCRIPT it
// also drives the program's windows by that script.
#include <arpa/inet.h>

#include <QGenericPlugin>
#include <QHostAddress>
#include <QObject>
#include <QRegularExpression>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "Driver.h"
#include "EmulatedNetwork.h"
#include "HostAdapters.h"
#include "QvComTestEquipment.h"

namespace {

constexpr const char* kAdapter = "lo=02-00-00-00-00-01,127.0.0.1/255.0.0.0";

bool IsLoopback(const QString& text) {
  QHostAddress address;
  return address.setAddress(text) && address.protocol() == QAbstractSocket::IPv4Protocol && address.isLoopback();
}

}  // namespace

class TachyraEmulatedPlugin : public QGenericPlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "tachyra-emulated.json")

 public:
  QObject* create(const QString& key, const QString& /*parameters*/) override {
    if (key.compare("tachyra-emulated", Qt::CaseInsensitive) != 0) return nullptr;
    const QString nvi = qEnvironmentVariable("QV_EMULATED_NVI");
    if (!IsLoopback(nvi)) {
      std::fprintf(stderr, "tachyra-emulated: QV_EMULATED_NVI is not a loopback address; nothing is changed\n");
      return new QObject;
    }
    qv::platform::ScriptHostAdaptersForTest(kAdapter);
    QvComTestEquipment::RedirectBroadcasts({nvi.toStdString()});
    const QString mac = qEnvironmentVariable("QV_EMULATED_NVI_MAC");
    if (QRegularExpression("^[0-9A-Fa-f]{2}(-[0-9A-Fa-f]{2}){5}$").match(mac).hasMatch()) {
      const uint32_t address = ::inet_addr(nvi.toLatin1().constData());
      QvComTestEquipment::UseHostNetwork(std::make_shared<tachyra::testing::EmulatedNetwork>(
          QvHostNetwork::ListAdapters(), address, QvAdapterID(mac.toStdString())));
    }
    const QString script = qEnvironmentVariable("QV_DRIVER_SCRIPT");
    if (!script.isEmpty()) return new tachyra::testing::Driver(script);
    return new QObject;
  }
};

#include "EmulatedPlugin.moc"
