// Test equipment: the Qt generic plug-in "tachyra-emulated". Qt loads it
// while the program's QApplication is made, before the program's own code
// runs. With QV_EMULATED_NVI=127.0.0.N it points the device library's
// documented test seams at the emulated interface there: one host adapter
// 02-00-00-00-00-01 at 127.0.0.1/255.0.0.0 on loopback, and every broadcast
// to 127.0.0.N. Any other address leaves the plug-in inert. With
// QV_DRIVER_SCRIPT it also drives the program's windows by that script.
#include <QGenericPlugin>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <cstdio>
#include <cstdlib>

#include "Driver.h"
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
    const QString script = qEnvironmentVariable("QV_DRIVER_SCRIPT");
    if (!script.isEmpty()) return new tachyra::testing::Driver(script);
    return new QObject;
  }
};

#include "EmulatedPlugin.moc"
