// The start-up: the command line and its diagnostic switch, the pages, the
// profile's start-up values and the configuration file named on the command
// line.

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <fstream>

#include "Environment.h"
#include "PropertyPage.h"
#include "QvDeviceDlg.h"
#include "QvXMLDocument.h"

#include "QvCommandLine.h"
#include "TavrelFixture.h"

namespace {

using namespace tavrel;
using tavrel::testing::TavrelTest;

// Goes by page index, so comparing the list checks the order of the tabs as well as their names.
QStringList Captions(const QvApp& app) {
  QStringList captions;
  for (int i = 0; i < app.m_sheet.PageCount(); ++i) captions << app.m_sheet.Page(i)->Caption();
  return captions;
}

// The temporary stream is closed at the end of the statement, so the text is on disk before the
// caller starts the application with it.
void WriteFile(const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; }

// Three complete entries that differ in name and address. The middle name is a placeholder which
// WithSecond fills in, so the entry to be found is neither the first nor the last.
const char* kThreeDevices = R"(<?xml version="1.0" encoding="UTF-8"?>
<Camera_Interface_Application>
  <camera name="A"><connectivity><mode>MODE_UDP</mode><address>[127.0.0.1]</address><packet_size>1440</packet_size>
    <timeouts><answer>1000</answer><first_packet>0</first_packet><packet>500</packet><request>5000</request></timeouts>
  </connectivity></camera>
  <camera name="%DEFAULT%"><connectivity><mode>MODE_UDP</mode><address>[127.0.0.2]</address><packet_size>1440</packet_size>
    <timeouts><answer>1000</answer><first_packet>0</first_packet><packet>500</packet><request>5000</request></timeouts>
  </connectivity></camera>
  <camera name="C"><connectivity><mode>MODE_UDP</mode><address>[127.0.0.3]</address><packet_size>1440</packet_size>
    <timeouts><answer>1000</answer><first_packet>0</first_packet><packet>500</packet><request>5000</request></timeouts>
  </connectivity></camera>
</Camera_Interface_Application>
)";

std::string WithSecond(const char* name) {
  std::string text = kThreeDevices;
  // The 9 is the length of "%DEFAULT%". The change is made in a copy, so each call starts from the
  // same template.
  text.replace(text.find("%DEFAULT%"), 9, name);
  return text;
}

TEST(CommandLine, TheDiagnosticSwitchInAnyCaseAndTheFirstPlainParameter) {
  struct Case {
    QStringList arguments;
    bool diagnostic;
    std::string file;
  };
  // The switch counts before or after the file name, and as a bare "diag", which is then not taken
  // for a file. Another switch such as "-pt" is passed over without becoming the file name, and
  // "-diagnose" shows that the whole word must match.
  const Case cases[] = {
      {{}, false, ""},
      {{"/DIAG"}, true, ""},
      {{"--diag", "missing.xml"}, true, "missing.xml"},
      {{"-Diag"}, true, ""},
      {{"diag"}, true, ""},
      {{"---diag"}, true, ""},  // one "-" marks the switch, "--diag" matches
      {{"a.xml", "b.xml", "/diag"}, true, "a.xml"},
      {{"/home/op/cfg.xml"}, false, "/home/op/cfg.xml"},  // a path, not a switch
      {{"-pt", "x.xml"}, false, "x.xml"},
      {{"-diagnose"}, false, ""},
  };
  for (const Case& c : cases) {
    // A new object for each case, so that no switch or file name is carried over from the case
    // before.
    QvCommandLine line;
    line.Parse(c.arguments);
    EXPECT_EQ(line.m_diagnostic, c.diagnostic) << c.arguments.join(' ').toStdString();
    EXPECT_EQ(line.m_strFileName, c.file) << c.arguments.join(' ').toStdString();
  }
}

TEST_F(TavrelTest, WithoutACommandLineThreePagesAnEmptyListAndSaveAsksForAFile) {
  Start();
  EXPECT_EQ(Captions(*app), (QStringList{"Device", "Acquisition", "External Configuration"}));
  EXPECT_EQ(app->m_config.GetCount(), 0u);
  EXPECT_TRUE(app->m_configPath.empty());
  EXPECT_EQ(app->m_helpFilePath, (qv::platform::ProgramFolder() / "Tavrel.hlp").string());
  // An empty answer stands for a cancelled dialog. It is arranged before OnFileSave, which opens
  // the dialog because no configuration path is known.
  ui.ExpectSaveFile({});
  app->OnFileSave();
  ASSERT_EQ(ui.FileRequests().size(), 1u);
  const qv::ui::FileDialogRequest& request = ui.FileRequests()[0].request;
  EXPECT_TRUE(ui.FileRequests()[0].save);
  EXPECT_EQ(request.defaultExtension, QStringLiteral("XML"));
  EXPECT_EQ(request.filter, QStringLiteral("Configuration Files (*.xml)|*.xml|All files (*.*)|*.*||"));
  // Both flags and no others: the operator is asked before an existing file is overwritten.
  EXPECT_EQ(request.flags, qv::ui::FileDialogRequest::HIDE_READ_ONLY | qv::ui::FileDialogRequest::OVERWRITE_PROMPT);
  EXPECT_TRUE(request.fileName.isEmpty());
  EXPECT_TRUE(app->m_configPath.empty()) << "cancelled: nothing changes";
}

TEST_F(TavrelTest, TheDiagnosticSwitchAloneAddsTheDiagnosticPageThirdAndLoadsNothing) {
  Start({"/DIAG"});
  // The diagnostic page goes in before "External Configuration", whose index therefore moves from
  // 2 to 3. Code that finds pages by a fixed index would be wrong in one of the two modes.
  EXPECT_EQ(Captions(*app), (QStringList{"Device", "Acquisition", "Diagnostic", "External Configuration"}));
  EXPECT_TRUE(app->m_configPath.empty());
  EXPECT_EQ(app->m_config.GetCount(), 0u);
  EXPECT_NE(app->GetPages().diagnostic, nullptr);
}

TEST_F(TavrelTest, AMissingFileIsCreatedBySaveWithTheApplicationsRootElement) {
  const std::string path = File("missing.xml").string();
  Start({"--diag", QString::fromStdString(path)});
  EXPECT_EQ(app->m_sheet.PageCount(), 4);
  // The path is kept although no file is there, so the save below has a target and needs no
  // dialog.
  EXPECT_EQ(app->m_configPath, path);
  // Set by hand as a change by the operator would leave it; a successful save must clear it.
  app->m_cameraConfigModified = true;
  app->OnFileSave();
  ASSERT_TRUE(std::filesystem::exists(path));
  EXPECT_FALSE(app->m_cameraConfigModified);
  // Read by Python's own XML parser.
  QProcess python;
  // ElementTree writes a tag with a namespace as "{uri}tag". The split keeps what follows the
  // brace, so the check holds with or without a namespace.
  python.start(QStringLiteral("python3"),
               {QStringLiteral("-c"),
                QStringLiteral("import sys, xml.etree.ElementTree as E; print(E.parse(sys.argv[1]).getroot().tag.split('}')[-1])"),
                QString::fromStdString(path)});
  ASSERT_TRUE(python.waitForFinished(10000));
  EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  EXPECT_EQ(python.readAllStandardOutput().trimmed().toStdString(), "Camera_Interface_Application");
}

TEST_F(TavrelTest, TheEntryNamedDefaultIsMadeCurrentElseTheFirst) {
  WriteFile(File("default.xml"), WithSecond("Default"));
  WriteFile(File("plain.xml"), WithSecond("B"));
  Start({QString::fromStdString(File("default.xml").string())});
  EXPECT_EQ(app->m_config.GetCount(), 3u);
  // Indexes start at 0, so 1 is the middle entry. The file says "Default" there; in the second
  // file that entry is "B", nothing matches and the index is 0.
  EXPECT_EQ(app->m_config.GetIndex(), 1);
  // The old application is destroyed first. Assigning the new one directly would build it while
  // the old one still exists.
  app.reset();
  app = std::make_unique<QvApp>();
  Start({QString::fromStdString(File("plain.xml").string())});
  EXPECT_EQ(app->m_config.GetIndex(), 0);
}

TEST_F(TavrelTest, AFileThatIsNotXmlIsReportedAtStartAndSaveShowsTheParsersTextLeavingTheFile) {
  const std::string garbage = "this is <not xml";
  WriteFile(File("bad.xml"), garbage);
  // The same file is read separately to get the parser's message, so the test does not depend on
  // the parser's wording.
  QvXMLDocument probe(File("bad.xml").string());
  ASSERT_NE(probe.LoadDocument(), 0u);
  ASSERT_FALSE(Message(probe).empty());
  ExpectBox(QStringLiteral("Could not read camera information because ") + QString::fromStdString(Message(probe)), 1);
  Start({QString::fromStdString(File("bad.xml").string())});
  ASSERT_EQ(ui.Boxes().size(), 1u);
  EXPECT_EQ(ui.Boxes()[0].title, QStringLiteral("Camera Interface Application"));
  EXPECT_EQ(app->m_config.GetCount(), 0u);
  // The path is kept even though loading failed, which is why the save below goes to this file and
  // not to a dialog.
  EXPECT_EQ(app->m_configPath, File("bad.xml").string());
  // On saving, the parser's text stands alone, without the "Could not read camera information" in
  // front of it that is used at the start.
  ExpectBox(QString::fromStdString(Message(probe)), 1);
  app->OnFileSave();
  std::ifstream in(File("bad.xml"));
  // The save must not replace a file it could not read; the operator's text has to survive byte
  // for byte.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), garbage);
}

TEST_F(TavrelTest, AConfigurationListThatCannotBeReadIsReported) {
  // Well-formed XML whose connectivity has only a mode, without the address, packet size and
  // timeouts of the entries in kThreeDevices. LoadDocument therefore succeeds and LoadFromXML is
  // the step that fails.
  WriteFile(File("broken.xml"),
            "<Camera_Interface_Application><camera name=\"A\"><connectivity><mode>MODE_UDP</mode>"
            "</connectivity></camera></Camera_Interface_Application>");
  QvXMLDocument document(File("broken.xml").string());
  ASSERT_EQ(document.LoadDocument(), 0u);
  QvConfig probe;
  ASSERT_NE(probe.LoadFromXML(document), 0u);
  ExpectBox(QStringLiteral("Could not read camera information because ") + QString::fromStdString(Message(probe)), 1);
  Start({QString::fromStdString(File("broken.xml").string())});
  ASSERT_EQ(ui.Boxes().size(), 1u);
  EXPECT_EQ(ui.Boxes()[0].title, QStringLiteral("Camera Interface Application"));
}

TEST_F(TavrelTest, TheProfilesStartUpValues) {
  Start();
  // No value has been set in the profile by this test so far, so these are the built-in defaults.
  EXPECT_FALSE(app->m_detectOnStartup);
  EXPECT_EQ(app->m_defaultAnswerTimeout, 1000u);
  EXPECT_EQ(app->m_defaultFirstPacketTimeout, 0u);
  EXPECT_EQ(app->m_defaultPacketTimeout, 500u);
  EXPECT_EQ(app->m_defaultRequestTimeout, 5000u);
  EXPECT_EQ(app->m_defaultPacketSize, 8128u);

  // The 2 shows that a switch is on for a value other than 1 as well.
  SetProfile("DetectOnStartup", "2");
  SetProfile("SelectCameraAfterDetect", "0");
  SetProfile("ConnectAfterCameraSelection", "1");
  SetProfile("DefaultPacketTimeout", "750");
  SetProfile("DefaultPacketSize", "4096");
  // The values are taken up at start-up, so the changes are seen only by an application built and
  // started after them.
  app.reset();
  app = std::make_unique<QvApp>();
  Start();
  EXPECT_TRUE(app->m_detectOnStartup);
  EXPECT_FALSE(app->m_selectCameraAfterDetect);
  EXPECT_TRUE(app->m_connectAfterCameraSelection);
  // This value and the request timeout were not set above and must keep their defaults beside the
  // ones that were.
  EXPECT_FALSE(app->m_acquisitionAfterConnect);
  EXPECT_EQ(app->m_defaultPacketTimeout, 750u);
  EXPECT_EQ(app->m_defaultPacketSize, 4096u);
  EXPECT_EQ(app->m_defaultRequestTimeout, 5000u);
}

TEST_F(TavrelTest, ExitEndsTheMainWindowsRunAndItsPagesGo) {
  Start();
  // Arranged before RunMainWindow, which does not return until the window is closed; the function
  // runs while the window is open, and its trigger of 57665 ends the run.
  OnModal(QStringLiteral("QvPropertySheet"), [&](QDialog& dialog) {
    EXPECT_EQ(&dialog, &app->m_sheet);
    EXPECT_TRUE(qv::ui::testing::Trigger(&dialog, QStringLiteral("57665")));
  });
  // A QPointer becomes null when its object is destroyed, so it shows that the page was really
  // deleted and not merely dropped from the sheet. It has to be taken before the run, while the
  // page still exists.
  QPointer<QWidget> device(app->GetPages().device);
  app->RunMainWindow();
  EXPECT_TRUE(device.isNull());
  EXPECT_EQ(app->m_sheet.PageCount(), 0);
  EXPECT_EQ(app->GetPages().device, nullptr);
}

// A top-level window of its own, as the display window is, that counts the
// presses it gets.
class PressedWindow : public QWidget {
 public:
  int presses = 0;

 protected:
  // Counts the press and does not pass it on to QWidget.
  void mousePressEvent(QMouseEvent*) override { ++presses; }
};

// While the main window runs, a window opened beside it with the desktop as
// parent (the display window) takes the operator's clicks, and the main
// window is an ordinary window, not a dialog the window manager keeps above
// the program's others.
TEST_F(TavrelTest, WhileTheMainWindowRunsAWindowBesideItTakesClicks) {
  Start();
  // Starts at -1, so that a function that never ran can be told from a window that got no click,
  // which would give 0.
  int presses = -1;
  // Starts as the type that must not be found, so the check at the end fails if the window never
  // ran.
  Qt::WindowType type = Qt::Dialog;
  OnModal(QStringLiteral("QvPropertySheet"), [&](QDialog& dialog) {
    type = dialog.windowType();
    PressedWindow beside;
    beside.resize(200, 100);
    beside.show();
    // The window must be on screen before the click, or the window system has nothing to deliver
    // it to.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&beside));
    // Through the window system, where a modal window blocks the others.
    QTest::mouseClick(beside.windowHandle(), Qt::LeftButton, {}, QPoint(50, 50));
    // Copied out here because the window is local to this function and is gone by the time the
    // checks run.
    presses = beside.presses;
    EXPECT_TRUE(qv::ui::testing::Trigger(&dialog, QStringLiteral("57665")));
  });
  app->RunMainWindow();
  EXPECT_EQ(presses, 1) << "the click reached the window beside the main window";
  EXPECT_EQ(type, Qt::Window);
}

}  // namespace
