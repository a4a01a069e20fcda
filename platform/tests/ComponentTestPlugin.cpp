// Test equipment: a component plug-in as the factory finds them in the
// "Binaries" folder, serving one class id with a small object whose members
// are called by name (a value, an out-argument pair, a raising member).

#include <QObject>
#include <QString>

#include "AutomationObject.h"

namespace {

class TestReader : public QObject, public qv::platform::AutomationObject {
  Q_OBJECT
  Q_INTERFACES(qv::platform::AutomationObject)
  Q_CLASSINFO("DispId.1745027072", "ColorMode")
  Q_CLASSINFO("DispId.1610809385", "OpenCard")
  Q_PROPERTY(int ColorMode READ ColorMode WRITE SetColorMode)
  Q_PROPERTY(QString Name READ Name)

 public:
  int ColorMode() const { return m_colorMode; }
  void SetColorMode(int mode) { m_colorMode = mode; }
  QString Name() const { return QStringLiteral("test reader"); }

  Q_INVOKABLE int OpenCard(const QString& drive) { return drive == QLatin1String("E:") ? 0 : -1; }
  Q_INVOKABLE bool FrameGeometry(int* width, int* height, double* rate) {
    *width = 1280;
    *height = *height + 1;
    *rate = 2.5;
    return true;
  }
  Q_INVOKABLE void Fail() {
    m_code = 0x800A0005;
    m_text = QStringLiteral("nothing there");
  }
  Q_INVOKABLE qintptr FramePointer(int frame) { return frame * 16; }

  uint32_t LastErrorCode() const override { return m_code; }
  QString LastErrorDescription() const override { return m_text; }
  void ClearLastError() override {
    m_code = 0;
    m_text.clear();
  }

 private:
  int m_colorMode = 1;
  uint32_t m_code = 0;
  QString m_text;
};

const char* const kIds[] = {"{5A3C9E21-0B7D-4F6A-9C1E-2D4B6F8A0C13}", nullptr};

}  // namespace

extern "C" __attribute__((visibility("default"))) const char* const* QvComponentClassIds() { return kIds; }

extern "C" __attribute__((visibility("default"))) QObject* QvCreateComponent(const char* classId) {
  (void)classId;
  return new TestReader;
}

#include "ComponentTestPlugin.moc"
