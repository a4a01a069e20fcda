// The analog conversion window and module, and the camera settings files
// window, offscreen by control name; the files they write read back with
// Qt's ini reader.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QLocale>
#include <QSettings>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "ADConvParamsView.h"
#include "CameraSetupFixture.h"
#include "FormControls.h"
#include "SettingsView.h"
#include "UiTest.h"
#include "modADVal.h"

namespace {

using qv::ui::testing::Screenshot;

// Both windows are members of the fixture, so a test can unload one and show it again. The default
// locale and the cache in modADVal belong to the whole process, which is why both are put back
// after each test.
class SetupForms : public CameraSetupFixture {
 protected:
  // The cached conversion values are dropped so that a test reads its own data folder and not the
  // values an earlier test left behind.
  void SetUp() override {
    CameraSetupFixture::SetUp();
    modADVal::ForgetForTest();
    savedLocale = QLocale();
  }
  // The windows are unloaded before the base fixture's TearDown, while the state they were opened
  // with still stands. The locale goes back first, so a failed test cannot pass its own locale on.
  void TearDown() override {
    QLocale::setDefault(savedLocale);
    adconv.Unload();
    settings.Unload();
    modADVal::ForgetForTest();
    CameraSetupFixture::TearDown();
  }
  // Gives null when the control is no QLineEdit, since qobject_cast also accepts a null widget.
  // Callers that read the text directly rely on the name being right.
  QLineEdit* Box(QWidget* form, const char* name) {
    return qobject_cast<QLineEdit*>(qv::ui::FindControl(form, name).Widget());
  }
  // Sends real key events instead of calling setText, so the box's key filter takes part. The
  // ASSERT leaves just this helper: a calling test goes on after a missing box.
  void TypeInto(QWidget* form, const char* name, const QString& text) {
    QLineEdit* box = Box(form, name);
    ASSERT_NE(box, nullptr) << name;
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, text);
  }
  // Opens the file with a QSettings of its own, so the value comes from what was written and not
  // from the cache in modADVal.
  QString AdConvValue(const char* key) {
    QSettings file(QString::fromStdString(modADVal::GetADConvIniPath()), QSettings::IniFormat);
    // Qt's reader takes an unquoted "2,5" for a list of two.
    const QVariant value = file.value(QString("AD_Conversion_Params/") + key);
    // A plain string also converts to a list, of one element, and joins back unchanged. "2,5" is
    // read as the list "2" and "5" and joined to "2,5" again.
    return value.canConvert<QStringList>() ? value.toStringList().join(',') : value.toString();
  }
  // The temporary stream is closed at the end of its statement, so the text is on disk before the
  // cache is dropped.
  void WriteAdConv(const std::string& body) {
    std::ofstream(modADVal::GetADConvIniPath()) << body;
    modADVal::ForgetForTest();
  }

  ADConvParamsForm adconv;
  SettingsForm settings;
  QLocale savedLocale;
};

TEST_F(SetupForms, WithoutAFileTheRawValueIsShownAsItCame) {
  ASSERT_FALSE(std::filesystem::exists(modADVal::GetADConvIniPath()));
  std::string unit = "x", format;
  EXPECT_DOUBLE_EQ(modADVal::GetADValue(37, unit, format, 0), 37);
  EXPECT_EQ(unit, "");
  EXPECT_EQ(format, "000");
  EXPECT_EQ(modADVal::AnalogInputText(37), "A:037 ");
  // A and B from the file, a negative offset too; the cache holds until
  // the next reload.
  WriteAdConv("[AD_Conversion_Params]\nA=0.5\nB=-10\nUnit=bar\nFormat=0.0\n");
  // 0.5 * 100 - 10 = 40.
  EXPECT_DOUBLE_EQ(modADVal::GetADValue(100, unit, format, 0), 40);
  EXPECT_EQ(unit, "bar");
  EXPECT_EQ(modADVal::AnalogInputText(100), "A:40.0 bar");
  // Written without WriteAdConv so that the cache is kept: a last argument of 0 still gives 40,
  // and 1 reads the file again and gives 2 * 100 + 0 = 200.
  std::ofstream(modADVal::GetADConvIniPath()) << "[AD_Conversion_Params]\nA=2\n";
  EXPECT_DOUBLE_EQ(modADVal::GetADValue(100, unit, format, 0), 40) << "cached";
  EXPECT_DOUBLE_EQ(modADVal::GetADValue(100, unit, format, 1), 200) << "reloaded, B by default 0";
  // A number that cannot be read keeps the field as it was.
  WriteAdConv("[AD_Conversion_Params]\nA=two\nB=1,5\n");
  ADConvParams params;
  // A value unlike any default, so that a field left alone can be told from one that was reset.
  params.A = 7;
  modADVal::ReadADConvParams(params);
  EXPECT_DOUBLE_EQ(params.A, 7);
  EXPECT_DOUBLE_EQ(params.B, 1.5);
}

TEST_F(SetupForms, TheConversionWindowStoresWhatOKTakesAndStaysOpen) {
  for (const char* locale : {"de_DE", "en_US"}) {
    SCOPED_TRACE(locale);
    QLocale::setDefault(QLocale(QString(locale)));
    // Without this the second locale would open the window with the values stored under the first,
    // and the checks for "1" and "000" would fail.
    std::filesystem::remove(modADVal::GetADConvIniPath());
    modADVal::ForgetForTest();
    adconv.Show(nullptr);
    QWidget* w = adconv.Widget();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(App().gbolADConvParamsOpen, -1);
    EXPECT_EQ(Box(w, "txtADValA")->text(), "1");
    EXPECT_EQ(Box(w, "txtDisplayFormat")->text(), "000");
    // Either decimal sign is accepted under either locale; what is written follows the locale
    // alone.
    for (const char* typed : {"2,5", "2.5"}) {
      TypeInto(w, "txtADValA", typed);
      TypeInto(w, "txtADValB", "-10");
      TypeInto(w, "txtADValUnit", "V");
      ASSERT_TRUE(qv::ui::testing::Press(w, "cmdOK"));
      EXPECT_TRUE(adconv.IsLoaded()) << "OK leaves the window open";
      // Written in the locale's format, read by an outside reader.
      EXPECT_EQ(AdConvValue("A"), std::string(locale) == "de_DE" ? "2,5" : "2.5") << typed;
      EXPECT_EQ(AdConvValue("B"), "0") << "a minus sign is no number here";
      EXPECT_EQ(AdConvValue("Unit"), "V");
      std::string unit, format;
      // 2.5 * 10 + 0 = 25, read with a last argument of 0, so without asking for a reload.
      EXPECT_DOUBLE_EQ(modADVal::GetADValue(10, unit, format, 0), 25) << "the cache took the new values";
    }
    if (std::string(locale) == "de_DE") {
      EXPECT_FALSE(Screenshot(w, "frmADConvParams").isEmpty());
    }
    ASSERT_TRUE(qv::ui::testing::Press(w, "cmdClose"));
    ASSERT_TRUE(qv::ui::testing::WaitUntil([this] { return !adconv.IsLoaded(); }));
    EXPECT_EQ(App().gbolADConvParamsOpen, 0);
  }
}

TEST_F(SetupForms, TheSettingsWindowSavesUnderAnotherNameAndShowsItNextTime) {
  Camera("2");
  AppState& app = App();
  ASSERT_EQ(KGRAB::WriteSettings(app.gstrCamFile), 0);
  settings.Show(nullptr);
  QWidget* w = settings.Widget();
  EXPECT_EQ(Box(w, "txtSettings")->text().toStdString(), app.gstrCamFile);
  EXPECT_EQ(app.gstrSettingsDialogFile, app.gstrCamFile);
  // Saved under a name chosen in the file dialog.
  const std::string other = (dataFolder / "other.cam").string();
  // The dialog's answer is queued before the button is pressed, because the press runs the dialog.
  ui.ExpectSaveFile({true, QString::fromStdString(other), 1});
  ASSERT_TRUE(qv::ui::testing::Press(w, "cmdFile"));
  ASSERT_EQ(ui.FileRequests().size(), 1u);
  EXPECT_TRUE(ui.FileRequests()[0].save);
  EXPECT_EQ(ui.FileRequests()[0].request.fileName, "*.cam");
  EXPECT_EQ(ui.FileRequests()[0].request.title.toStdString(), LangText(175));
  EXPECT_EQ(Box(w, "txtSettings")->text().toStdString(), other);
  ASSERT_TRUE(qv::ui::testing::Press(w, "cmdSave"));
  EXPECT_TRUE(ui.Boxes().empty());
  QSettings written(QString::fromStdString(other), QSettings::IniFormat);
  EXPECT_FALSE(written.childGroups().isEmpty()) << "a section per parameter set";
  EXPECT_EQ(app.gstrCamFile, (dataFolder / "CORVA.CAM").string()) << "the connection's file stays";
  EXPECT_FALSE(Screenshot(w, "frmSettings").isEmpty());
  // A cancelled file dialog changes nothing.
  ui.ExpectSaveFile({false, {}, 1});
  ASSERT_TRUE(qv::ui::testing::Press(w, "cmdFile"));
  EXPECT_EQ(Box(w, "txtSettings")->text().toStdString(), other);
  // After a fresh Show the box has the remembered path, although gstrCamFile still names the
  // connection's own file.
  settings.Unload();
  settings.Show(nullptr);
  EXPECT_EQ(Box(settings.Widget(), "txtSettings")->text().toStdString(), other);
}

TEST_F(SetupForms, ALoadSendsTheFileAndStoresItOnceAndABadFileSendsNothing) {
  Camera("2");
  AppState& app = App();
  ASSERT_EQ(KGRAB::WriteSettings(app.gstrCamFile), 0);
  settings.Show(nullptr);
  QWidget* w = settings.Widget();
  // Typed into the box: loaded as it stands, the remembered path kept.
  TypeInto(w, "txtSettings", QString::fromStdString(app.gstrCamFile));
  // A marker: a load that stored the box's path here would overwrite it.
  app.gstrSettingsDialogFile = "kept";
  ClearLog();
  nvi::EmuCameraMark mark = camera->Mark();
  ASSERT_TRUE(qv::ui::testing::Press(w, "cmdLoad"));
  // The streamed text is evaluated when the check fails, so front() is not reached on an empty
  // list.
  EXPECT_TRUE(ui.Boxes().empty()) << ui.BoxTexts().front().toStdString();
  int stores = 0;
  // rfind with position 0 finds the text at the very start, so this counts the commands that begin
  // with ":pc".
  for (const std::string& command : Commands(mark)) stores += command.rfind(":pc", 0) == 0 ? 1 : 0;
  EXPECT_EQ(stores, 1) << "stored although nothing changed";
  EXPECT_EQ(Logged({"ReloadCameraFormsIfOpen"}).size(), 1u);
  EXPECT_EQ(app.gstrSettingsDialogFile, "kept");
  EXPECT_TRUE(qv::ui::FindControl(w, "cmdLoad").Widget()->isEnabled());

  // A file without a camera-type section, and one that is missing.
  const std::string empty = (dataFolder / "empty.cam").string();
  std::ofstream(empty) << "no section here\n";
  const std::string missing = (dataFolder / "missing.cam").string();
  for (const std::string& path : {empty, missing}) {
    SCOPED_TRACE(path);
    TypeInto(w, "txtSettings", QString::fromStdString(path));
    ui.ExpectBox(QString::fromStdString("Error Load " + path), 1);
    mark = camera->Mark();
    ClearLog();
    ASSERT_TRUE(qv::ui::testing::Press(w, "cmdLoad"));
    EXPECT_TRUE(Commands(mark).empty());
    EXPECT_TRUE(Logged({"Request("}).empty());
    // Guards the back() below. The newest box is looked at because the list may still hold the one
    // from the round before.
    ASSERT_FALSE(ui.Boxes().empty());
    EXPECT_EQ(ui.Boxes().back().style, 0u);
  }
}

// Two boxes are expected in a fixed order, and afterwards the path is remembered although nothing
// was written, and the button can be used again.
TEST_F(SetupForms, ASaveThatCannotBeWrittenShowsItsMessage) {
  Camera("2");
  // A folder that is not there (a read-only one does not stop root).
  settings.Show(nullptr);
  QWidget* w = settings.Widget();
  const std::string path = (dataFolder / "no such folder" / "x.cam").string();
  TypeInto(w, "txtSettings", QString::fromStdString(path));
  // The file's own box (the file and the reason), then the dialog's.
  ui.ExpectBox(QString::fromStdString("No such file or directory while writing " + path), 1);
  ui.ExpectBox(QString::fromStdString(LangText(134)), 1);
  ASSERT_TRUE(qv::ui::testing::Press(w, "cmdSave"));
  ASSERT_EQ(ui.Boxes().size(), 2u);
  EXPECT_EQ(ui.Boxes()[1].style, 48u);
  EXPECT_EQ(App().gstrSettingsDialogFile, path);
  EXPECT_TRUE(qv::ui::FindControl(w, "cmdSave").Widget()->isEnabled());
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
