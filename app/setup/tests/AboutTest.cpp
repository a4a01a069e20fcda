// The about box offscreen by control name: the camera an emulated camera
// identified as, the feature line and its correction letters, the service
// mode lines and the "?" lines of a camera not identified.

#include <gtest/gtest.h>

#include <QLabel>

#include "AboutView.h"
#include "CamState.h"
#include "CameraSetupFixture.h"
#include "FormControls.h"
#include "UiTest.h"
#include "log/LogFlags.h"
#include "params/CamParTable.h"

namespace {

using qv::ui::testing::Screenshot;

class About : public CameraSetupFixture {
 protected:
  void TearDown() override {
    // The form is a member and outlives TearDown, so its window is closed here, before the base
    // class runs its own teardown.
    about.Unload();
    CameraSetupFixture::TearDown();
  }
  QLabel* Label(const char* name) {
    return qobject_cast<QLabel*>(qv::ui::FindControl(about.Widget(), name).Widget());
  }
  std::string Text(const char* name) {
    QLabel* label = Label(name);
    return label != nullptr ? label->text().toStdString() : "<none>";
  }
  bool Shown(const char* name) {
    QLabel* label = Label(name);
    // isHidden() tells the label's own state. isVisible() would also depend on the windows around
    // it.
    return label != nullptr && !label->isHidden();
  }
  void Reopen() {
    // Unloading first makes Show load the form again, so its texts come from the state the case
    // has just changed.
    about.Unload();
    about.Show(nullptr);
  }
  // The identified camera made into another: type, memory in GiB, options
  // off, correction parameters off.
  void Pretend(int32_t type, int32_t gib) {
    CamState& cam = Cam();
    CamVersRecord& vers = cam.CamVers;
    vers.CameraType = type;
    vers.gaFrameSourceParams[0].colorMode2 = 0;
    vers.bolOptionHG = vers.bolGlintra = vers.bolOptionIG = vers.bolMultiSequence = 0;
    vers.bolOptionPR = vers.bolOptionSB = vers.bolOptionSD = 0;
    // The shift is done in 64 bits because 4 << 30 is 4294967296, beyond an int32_t. The result
    // counts units of gMemoryUnitBytes, which must not be zero here.
    vers.lngMemorySize = static_cast<int32_t>((int64_t{gib} << 30) / cam.gMemoryUnitBytes);
    // Clearing these rows keeps the correction letters of an earlier step out of the next feature
    // line.
    for (int row : {CP_shutterline_correction_offset, CP_enable_bad_pixel_correction, CP_enable_exchange_columns,
                    CP_enable_ADC_offset_table}) {
      App().gaCamPar(0, row) = 0;
    }
  }

  AboutForm about;
};

TEST_F(About, AnEmulatedCameraShowsItsIdentityMemoryAndColour) {
  // A type 6 given 4 GiB of memory by its capability bits.
  const nvi::EmuCameraRow& plain = *nvi::EmuCameraModel::Find("7500");
  const nvi::EmuCameraRow row = nvi::EmuCameraModel::WithVersions(plain, plain.version, "7500000000003002");
  Camera(row);
  Cam().gstrVersionText = "Version: 3.1.7";
  about.Show(nullptr);
  EXPECT_EQ(Text("lblVersion"), "Version: 3.1.7");
  ASSERT_NE(about.Widget(), nullptr);
  EXPECT_EQ(App().gbolAboutFormLoaded, -1);
  EXPECT_EQ(Text("fraCameraSerialNr"), "<none>") << "a frame, not a label";
  EXPECT_EQ(Text("lblSerialNumberTxt"), LangText(219));
  EXPECT_EQ(Text("lblSerialNumber"), Cam().CamVers.strSerialNumber);
  EXPECT_NE(Cam().CamVers.strSerialNumber, "?????");
  EXPECT_EQ(Text("lblCameraVersion"), Cam().CamVers.strFirmware);
  // The emulator's own memory size: units of its pixels, one byte each.
  const uint64_t bytes = uint64_t{row.memoryUnits} * row.pixelsPerUnit;
  // Shifting by 30 divides by 2^30, so this proves from the emulator's row that 4 is the number
  // the label has to show.
  EXPECT_EQ(bytes >> 30, 4u);
  EXPECT_EQ(Text("lblFrameMemory"), "4 " + LangText(331));
  EXPECT_EQ(Text("lblColor"), LangText(Cam().CamVers.gaFrameSourceParams[0].colorMode2 == 1 ? 329 : 330));
  EXPECT_FALSE(Shown("lblIdentifier")) << "service mode off";
  EXPECT_FALSE(Shown("lblRamChip"));
  EXPECT_NE(Label("lblFeatures")->toolTip().toStdString().find("M13 = 13 sec, MS = " + LangText(348)),
            std::string::npos);
  EXPECT_FALSE(Screenshot(about.Widget(), "frmAbout").isEmpty());
  // The system-information tool is not there: the message says so.
  ui.ExpectBox(QString::fromUtf8("Systeminformationen sind momentan nicht verf\xC3\xBCgbar"), 1);
  ASSERT_TRUE(qv::ui::testing::Press(about.Widget(), "Command1"));
  ASSERT_EQ(ui.Boxes().size(), 1u);
  EXPECT_EQ(ui.Boxes()[0].text.toStdString(), "Systeminformationen sind momentan nicht verf\xC3\xBCgbar");
  EXPECT_EQ(ui.Boxes()[0].style, 48u);
  ASSERT_TRUE(qv::ui::testing::Press(about.Widget(), "cmdOK"));
  // The form may still be loaded when the press returns, so the case waits for the unload before
  // it reads the flag.
  ASSERT_TRUE(qv::ui::testing::WaitUntil([this] { return !about.IsLoaded(); }));
  EXPECT_EQ(App().gbolAboutFormLoaded, 0);
}

TEST_F(About, TheFeatureLineListsOptionsInOrderWithTheCorrectionLetters) {
  Camera("5");
  CamVersRecord& vers = Cam().CamVers;
  Pretend(5, 4);
  vers.gaFrameSourceParams[0].colorMode2 = 1;
  vers.bolOptionHG = vers.bolOptionIG = -1;
  App().gaCamPar(0, CP_shutterline_correction_offset) = 1;
  App().gaCamPar(0, CP_enable_exchange_columns) = 1;
  about.Show(nullptr);
  // C comes from colorMode2, HG and IG from their options, and M3 goes with type 5 at 4 GiB. The
  // correction letters follow after one blank, without a comma.
  EXPECT_EQ(Text("lblFeatures"), "C, HG, IG, M3 se");
  EXPECT_EQ(Text("lblFeaturesTxt"), LangText(349));
  EXPECT_EQ(Text("lblFrameMemory"), "4 " + LangText(331));
  // Type 1: 2 GiB is the option, 4 GiB none; nothing to show hides the line.
  struct Case {
    int32_t type, gib;
    const char* features;
  };
  // The same memory reads differently by type: 8 GiB gives M13 for type 6 but M6 for type 7.
  for (const Case& c : {Case{1, 2, "M6"}, Case{1, 4, ""}, Case{6, 8, "M13"}, Case{7, 8, "M6"}, Case{3, 4, "M6"}}) {
    SCOPED_TRACE(c.type);
    Pretend(c.type, c.gib);
    Reopen();
    EXPECT_EQ(Text("lblFeatures"), c.features) << c.gib;
    EXPECT_EQ(Shown("lblFeatures"), *c.features != 0);
  }
  // Letters alone, without a blank before them.
  Pretend(3, 1);
  App().gaCamPar(0, CP_enable_bad_pixel_correction) = 1;
  App().gaCamPar(0, CP_enable_exchange_columns) = 1;
  Reopen();
  // Both parameters are set, yet "p" stands alone: the exchange of columns, which added a letter
  // beside the shutter line's above, adds none here.
  EXPECT_EQ(Text("lblFeatures"), "p");
}

TEST_F(About, ServiceModeShowsTheRamChipAndTheIdentifier) {
  Camera("7500");
  // This flag brings out the two lines that the first case expects hidden without it.
  App().gLogFlags = FLAG_SERVICE;
  Cam().CamVers.strIdentifier = "ID-77";
  struct Case {
    int32_t type, stateWord;
    const char* chip;
  };
  for (const Case& c : {Case{4, 8, "dual die, 4 GB"}, Case{5, 0x10C, "single die, 1 GB"}, Case{6, 0, "dual die, 2 GB"},
                        Case{7, 4, "single die, 2 GB"}}) {
    SCOPED_TRACE(c.type);
    Cam().CamVers.CameraType = c.type;
    Cam().CamVers.StateWord = c.stateWord;
    Reopen();
    EXPECT_TRUE(Shown("lblRamChip"));
    EXPECT_TRUE(Shown("lblRamChiptxt"));
    EXPECT_EQ(Text("lblRamChip"), c.chip);
    EXPECT_TRUE(Shown("lblIdentifier"));
    EXPECT_EQ(Text("lblIdentifier"), "ID-77");
  }
  // The flag and the last state word stay as they were, so only the type can hide the chip line
  // now.
  Cam().CamVers.CameraType = 3;
  Reopen();
  EXPECT_FALSE(Shown("lblRamChip")) << "types 4 to 7 only";
  App().gLogFlags = 0;
}

TEST_F(About, ACameraNotIdentifiedShowsQuestionMarks) {
  // No Camera() call comes first, so the dialog has to open without an identified camera.
  about.Show(nullptr);
  for (const char* name : {"lblModelType", "lblColor", "lblCameraVersion", "lblSerialNumber", "lblIdentifier",
                           "lblMacAdress", "lblIPAdress", "lblFeatures", "lblRamChip", "lblCameraTemperature"}) {
    // Text reads a label whether it is shown or not, so the service lines count here too, although
    // service mode is not switched on.
    EXPECT_EQ(Text(name), "?") << name;
  }
  EXPECT_EQ(Text("lblFrameMemory"), "? " + LangText(331));
  EXPECT_EQ(Text("lblTitle"), LangText(155));
}

}  // namespace
