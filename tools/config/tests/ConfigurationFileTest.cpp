// Save and Save As: the configuration file updated in place or made new, the
// document's or the failing object's error text, the adapter written as an
// index, and the camera configuration's modified mark.

#include <gtest/gtest.h>

#include <QProcess>
#include <fstream>

#include "CommandIds.h"
#include "QvCameraInterface.h"
#include "QvCameraLimits.h"
#include "QvGrabber.h"
#include "QvResultCode.h"
#include "QvXMLDocument.h"
#include "TavrelFixture.h"

namespace {

using namespace tavrel;
using tavrel::testing::TavrelTest;

std::string Read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs a Python expression over the file's parsed root (`r`, every tag
// without its namespace) and gives what it prints.
std::string Python(const std::filesystem::path& file, const char* expression) {
  QProcess python;
  python.start(QStringLiteral("python3"),
               {QStringLiteral("-c"),
                QStringLiteral("import sys, xml.etree.ElementTree as E; r = E.parse(sys.argv[1]).getroot()\n"
                               "for e in r.iter(): e.tag = e.tag.split('}')[-1]\n"
                               "print(%1)")
                    .arg(QString::fromLatin1(expression)),
                QString::fromStdString(file.string())});
  if (!python.waitForFinished(10000)) return "<python did not finish>";
  return python.readAllStandardOutput().trimmed().toStdString() + python.readAllStandardError().toStdString();
}

// A camera type whose own part of the save fails: the camera library keeps
// the error in the camera (the document holds only its own lookups' errors).
class CameraThatCannotSave : public QvCameraInterface {
 public:
  explicit CameraThatCannotSave(QvGrabber* grabber) : QvCameraInterface(grabber, QvCameraLimits()) {}

 protected:
  uint32_t InternalSave(QvXMLDocument&) const override {
    return Fail("The camera settings cannot be written", QV_RESULT_FILE_ERROR, __LINE__);
  }
};

// A camera type that saves without the document at all and fails: the
// document holds no error.
class CameraThatFailsAlone : public QvCameraInterface {
 public:
  explicit CameraThatFailsAlone(QvGrabber* grabber) : QvCameraInterface(grabber, QvCameraLimits()) {}
  uint32_t SaveToXML(QvXMLDocument&) const override {
    return Fail("The camera is busy", QV_RESULT_STATE_ERROR, __LINE__);
  }
};

TEST_F(TavrelTest, SaveUpdatesTheFileWithTheConfigurationListOnly) {
  Start();
  AddEntry("First", "127.0.150.1");
  AddEntry("Second", "127.0.150.2");
  app->m_configPath = File("two.xml").string();
  app->OnFileSave();
  EXPECT_TRUE(ui.Boxes().empty());
  EXPECT_EQ(Python(File("two.xml"), "[c.get('name') for c in r.findall('camera')]"), "['First', 'Second']");
  // Updated in place: what the list does not write in an entry's element
  // stays; the element of an entry no longer in the list goes.
  std::string text = Read(File("two.xml"));
  text.insert(text.find("</camera>"), "<extra>kept</extra>");
  std::ofstream(File("two.xml")) << text;
  app->m_config.GoLast();
  app->m_config.DeleteDevice();
  app->OnFileSave();
  EXPECT_EQ(Python(File("two.xml"), "([c.get('name') for c in r.findall('camera')], r.find('camera/extra').text)"),
            "(['First'], 'kept')");
}

TEST_F(TavrelTest, SaveAsTakesTheChosenPathAndSaves) {
  Start();
  AddEntry("Only", "127.0.150.3");
  ui.ExpectSaveFile({true, QString::fromStdString(File("chosen.xml").string()), 1});
  app->m_sheet.OnCommand(ID_FILE_SAVE_AS);
  EXPECT_EQ(app->m_configPath, File("chosen.xml").string());
  EXPECT_EQ(Python(File("chosen.xml"), "r.find('camera').get('name')"), "Only");
}

TEST_F(TavrelTest, ACameraWhoseSaveFailsStopsTheSaveWithItsOwnMessage) {
  Start();
  AddEntry("Only", "127.0.150.4");
  app->m_configPath = File("camera.xml").string();
  app->OnFileSave();
  const std::string before = Read(File("camera.xml"));
  app->m_config.SetName("Renamed");
  for (const bool alone : {false, true}) {
    if (alone) {
      app->m_camera = std::make_unique<CameraThatFailsAlone>(app->m_grabber.get());
    } else {
      app->m_camera = std::make_unique<CameraThatCannotSave>(app->m_grabber.get());
    }
    app->m_cameraConfigModified = true;
    ExpectBox(alone ? QStringLiteral("The camera is busy") : QStringLiteral("The camera settings cannot be written"), 1);
    app->OnFileSave();
    EXPECT_EQ(Read(File("camera.xml")), before) << "nothing written";
    EXPECT_TRUE(app->m_cameraConfigModified);
  }
  ASSERT_EQ(ui.Boxes().size(), 2u);
  EXPECT_EQ(ui.Boxes()[0].title, QStringLiteral("Camera Interface Application"));
  app->m_camera.reset();
}

TEST_F(TavrelTest, SaveAdapterAsIndexMakesTheNextSaveWriteTheAdaptersPosition) {
  Start();
  AddEntry("Only", "127.0.150.5");
  app->m_configPath = File("adapter.xml").string();
  app->OnFileSave();
  EXPECT_EQ(Python(File("adapter.xml"), "[e.tag for e in r.find('camera/connectivity') if e.tag.startswith('adapter')]"),
            "['adapter_id']");
  QAction* item = app->m_sheet.MenuItem(ID_SAVE_ADAPTER_AS_INDEX);
  EXPECT_FALSE(item->isChecked());
  item->trigger();
  EXPECT_TRUE(app->m_saveAdapterAsIndex);
  EXPECT_TRUE(item->isChecked());
  app->OnFileSave();
  EXPECT_EQ(Python(File("adapter.xml"),
                   "[(e.tag, e.text.isdigit()) for e in r.find('camera/connectivity') if e.tag.startswith('adapter')]"),
            "[('adapter', True)]");
  item->trigger();
  EXPECT_FALSE(app->m_saveAdapterAsIndex);
  EXPECT_FALSE(item->isChecked());
}

}  // namespace
