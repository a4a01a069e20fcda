// The display filters: compressed and quad-mode frames expanded through the
// record stream library (bound by name; its settings calls recorded), the
// gamma of compressed frames applied once, "Filter.ini", the scale-mode and
// gamma dialogs and the cross-hair with its dialog, offscreen by control
// name.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QTest>
#include <set>

#include "RecStream.h"
#include "UiTest.h"
#include "filters/FilterSettings.h"
#include "filters/GammaCorrection.h"
#include "filters/Xhair.h"
#include "filters/frmFilterQuadmode.h"
#include "filters/frmGammaCorrection.h"
#include "filters/frmXHair.h"
#include "flat/FlatApis.h"
#include "ini/IniFile.h"
#include "log/LogFlags.h"
#include "readout/FrameInformation.h"
#include "readout/GrabberAccess.h"
#include "readout/ReadAndShowFrame.h"
#include "readout/ReadoutSteps.h"
#include "testing/ReadoutFixture.h"

using namespace CamControl;
using qv::ui::testing::Find;
using qv::ui::testing::FindAs;
using qv::ui::testing::Press;
using qv::ui::testing::Screenshot;
using qv::ui::testing::Text;

namespace {

std::vector<std::string> g_settings;  // the record stream library's settings calls

// Logs the call, then passes it on to the real function, so the library still takes the setting
// and the tests can check expanded pixels as well as the calls.
int32_t RecordScaleMode(uint32_t mode) {
  g_settings.push_back("SetScaleMode(" + std::to_string(mode) + ")");
  return ::SetScaleMode(mode);
}
int32_t RecordScaleFactors(int32_t a, int32_t b, int32_t c, int32_t d) {
  g_settings.push_back("SetScaleFactors(" + std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c) +
                       "," + std::to_string(d) + ")");
  return ::SetScaleFactors(a, b, c, d);
}

class Filters : public ReadoutFixture {
 protected:
  void SetUp() override {
    ReadoutFixture::SetUp();
    // The log is file-wide, so calls of an earlier test would otherwise show up in this one's
    // comparison.
    g_settings.clear();
    FlatApis::OverrideForTest("RecStream", "SetScaleMode", reinterpret_cast<void*>(&RecordScaleMode));
    FlatApis::OverrideForTest("RecStream", "SetScaleFactors", reinterpret_cast<void*>(&RecordScaleFactors));
  }
  void TearDown() override {
    FlatApis::OverrideForTest("RecStream", "SetScaleMode", nullptr);
    FlatApis::OverrideForTest("RecStream", "SetScaleFactors", nullptr);
    ReadoutFixture::TearDown();
  }
  // The first two steps say how far a stored frame is stretched across and down: (2, 1) shows 512
  // x 400 as 1024 x 400, and (2, 2) shows 256 x 200 as 512 x 400.
  void Steps(int32_t x, int32_t y) { Cam().CamVers.gaFrameSourceSteps[FRAME_SOURCE_CAMERA] = {x, y, 1, 1}; }
  // A frame whose information field is its byte number and whose pixels
  // are all `pixel`.
  std::vector<uint8_t> Frame(size_t size, uint8_t pixel) {
    // `size` must be at least IIF_BYTES, as the information field is written over the first pixels
    // without a check.
    std::vector<uint8_t> frame(size, pixel);
    for (size_t i = 0; i < IIF_BYTES; ++i) frame[i] = static_cast<uint8_t>(i);
    return frame;
  }
  // The picture fake keeps the address it was last given as an integer; 0 comes back as a null
  // pointer.
  const uint8_t* Shown() const { return reinterpret_cast<const uint8_t*>(neighbours->picture.source); }
};

TEST_F(Filters, ACompressedFrameIsShownAtTwiceItsWidthWithItsInformationField) {
  SetGeometry(512, 400);
  Steps(2, 1);
  // Each packed byte holds two pixels, the low four bits first: 0x4C gives 12 x 16 = 0xC0, then 4
  // x 16 = 0x40.
  auto frame = Frame(512 * 400, 0x4C);
  // Ten rounds with unchanged steps, so that settings sent once per frame instead of once per
  // change would show in the log.
  for (int i = 0; i < 10; ++i) ReadAndShowFrame(reinterpret_cast<intptr_t>(frame.data()), FC_SHOW_BUFFER);
  EXPECT_EQ(g_settings, (std::vector<std::string>{"SetScaleMode(6)", "SetScaleFactors(1,1,1,0)"})) << "sent once";
  EXPECT_EQ(neighbours->picture.sourceWidth, 1024);
  EXPECT_EQ(neighbours->picture.sourceHeight, 400);
  const uint8_t* shown = Shown();
  ASSERT_NE(shown, nullptr);
  // The information field must come through byte for byte; expanding it like pixels would destroy
  // its contents.
  for (int i = 0; i < IIF_BYTES; ++i) ASSERT_EQ(shown[i], i);
  // Starts at the second shown row, because the first one begins with the information field.
  for (int i = 1024; i < 1024 * 400; i += 2) {
    ASSERT_EQ(shown[i], 0xC0) << i;  // (b & 15) x 16
    ASSERT_EQ(shown[i + 1], 0x40) << i;
  }
  EXPECT_EQ(frame[600], 0x4C) << "the packed frame is left as it was";

  // Switching to quad mode sends both settings again.
  g_settings.clear();
  // The same buffer serves again: 256 x 200 reads just the first 51200 of its 204800 bytes.
  SetGeometry(256, 200);
  Steps(2, 2);
  ReadAndShowFrame(reinterpret_cast<intptr_t>(frame.data()), FC_SHOW_BUFFER);
  EXPECT_EQ(g_settings, (std::vector<std::string>{"SetScaleMode(2)", "SetScaleFactors(1,1,1,1)"}));
  EXPECT_EQ(neighbours->picture.sourceWidth, 512);
  EXPECT_EQ(neighbours->picture.sourceHeight, 400);
}

TEST_F(Filters, QuadModeInterpolatesOutsideServiceModeAndServiceModeShowsFramesAsStored) {
  SetGeometry(64, 32);
  auto frame = Frame(64 * 32, 9);
  const auto address = reinterpret_cast<intptr_t>(frame.data());
  Steps(2, 2);
  Cam().CamVers.ScaleMode = 1;
  Cam().CamVers.gaFrameSourceParams[FRAME_SOURCE_CAMERA].colorMode = 1;
  ReadAndShowFrame(address, FC_SHOW_BUFFER);
  // With colour mode 1 the scale mode 1 set above is replaced by 2, and the replacement is written
  // back to the camera state, not merely sent to the library.
  EXPECT_EQ(Cam().CamVers.ScaleMode, 2);
  EXPECT_EQ(g_settings, (std::vector<std::string>{"SetScaleMode(2)", "SetScaleFactors(2,2,2,2)"})) << "a Bayer source";

  App().gLogFlags = FLAG_SERVICE;
  Cam().CamVers.ScaleMode = 0;
  // `x` is the vertical step here, so the loop covers a compressed source (2, 1) and a quad-mode
  // one (2, 2).
  for (int32_t x : {1, 2}) {
    Steps(2, x);
    ReadAndShowFrame(address, FC_SHOW_BUFFER);
    // Comparing addresses proves that the caller's buffer itself is shown, not an equal copy in
    // the display array.
    EXPECT_EQ(neighbours->picture.source, address) << "shown as stored";
    EXPECT_EQ(neighbours->picture.sourceWidth, 64);
  }
  Cam().CamVers.ScaleMode = 4;
  Steps(2, 2);
  ReadAndShowFrame(address, FC_SHOW_BUFFER);
  EXPECT_EQ(Cam().CamVers.ScaleMode, 2) << "expand X2 becomes interpolate";

  Steps(3, 1);
  ReadAndShowFrame(address, FC_SHOW_BUFFER);
  // The picture must lose its source here; keeping the address of the frame before would show an
  // old picture as if it were the new one.
  EXPECT_EQ(neighbours->picture.source, 0) << "factors of no known kind show nothing";
}

TEST_F(Filters, TheGammaOfACompressedFrameIsAppliedOnceAfterItsExpansion) {
  SetGeometry(512, 8);
  Steps(2, 1);
  ASSERT_EQ(OpenGrabber("x", 0, 100), 0);
  grabber.source = [this](uint32_t size) { return Frame(size, 0x4C); };
  double g = 2.0;
  modGammaCorrection::BuildGammaTable(g, FRAME_SOURCE_CAMERA);
  // Flags of this state count as on at -1 and off at 0.
  Readout().gaGammaEnabled[FRAME_SOURCE_CAMERA] = -1;
  ReadAndShowFrame(0, FC_LIVE_START);
  ASSERT_EQ(ReadAndShowFrame(1, FC_LIVE_NEXT), 0);
  const uint8_t* shown = Shown();
  ASSERT_NE(shown, nullptr);
  // The pixels 192 and 64 become 255 x sqrt(192/255) = 221 and 255 x sqrt(64/255) = 128. A second
  // pass would give 237 and 181. Correcting the packed byte first would turn 0x4C (76) into 139 =
  // 0x8B, and the first pixel into 176.
  EXPECT_EQ(shown[1024 + 100], 221);
  EXPECT_EQ(shown[1024 + 101], 128);
  EXPECT_EQ(grabber.Finished()[600], 0x4C) << "the packed bytes are not corrected";
}

TEST_F(Filters, ASmallerDisplayArrayIsKeptAndALargerOneMadeAfterThePictureForgetsIt) {
  EnsureDisplayBufferSize(16, 4);
  const uint8_t* first = Readout().gaDisplayBytes.data();
  // Making the first array may have logged a reset of its own, which must not count below.
  neighbours->log.calls.clear();
  // 8 x 4 needs 32 bytes and fits the 64 already there, so the array must not move. 32 x 4 needs
  // 128, and replacing the array ends the life of the memory the picture may still point to, hence
  // the one reset.
  EnsureDisplayBufferSize(8, 4);
  EXPECT_EQ(Readout().gaDisplayBytes.data(), first);
  EXPECT_TRUE(neighbours->log.calls.empty());
  EnsureDisplayBufferSize(32, 4);
  EXPECT_EQ(Readout().displayBytesCapacity, 128);
  EXPECT_EQ(neighbours->log.calls, std::vector<std::string>{"ResetImagePointers"});
}

TEST_F(Filters, TheScaleModeIsKeptPerCameraFamilyAndTheGammaInTheUsersFormat) {
  const std::string file = modFilter::GetFilterIniPath();
  auto& vers = Cam().CamVers;
  vers.CameraType = 7;
  vers.ScaleMode = 4;
  modFilter::SaveFilterModes(vers);
  vers.CameraType = 3;
  vers.ScaleMode = 1;
  modFilter::SaveFilterModes(vers);
  // Type 7 keeps its mode under "DualCompression" and type 3 under "QuadMode", so saving the
  // second must leave the first as it was.
  EXPECT_EQ(IniFile::ReadIniString("DualCompression", "ExpandMode", "", file), "4");
  EXPECT_EQ(IniFile::ReadIniString("QuadMode", "ScaleMode", "", file), "1");
  vers.CameraType = 7;
  modFilter::LoadFilterModes(vers);
  EXPECT_EQ(vers.ScaleMode, 4);
  IniFile::WriteIniString("QuadMode", "ScaleMode", "2.5", file);
  // Type 4 reads the same "QuadMode" entry that type 3 wrote. 2.5 goes to the even neighbour 2,
  // where rounding halves up would give 3.
  vers.CameraType = 4;
  modFilter::LoadFilterModes(vers);
  EXPECT_EQ(vers.ScaleMode, 2) << "halves to even";
  IniFile::WriteIniString("QuadMode", "ScaleMode", "fast", file);
  modFilter::LoadFilterModes(vers);
  EXPECT_EQ(vers.ScaleMode, 2) << "no number: kept";

  auto& frames = Readout();
  // A decimal comma is read as 1.8 although this test has not set a German locale yet; saving,
  // further down, writes the decimal sign of the default locale.
  IniFile::WriteIniString("Gamma Korrektur", "Gamma", "1,8", file);
  IniFile::WriteIniString("Gamma Korrektur", "Enabled", "2", file);
  modFilter::LoadGammaSettings();
  EXPECT_EQ(frames.gaGamma[0], 1.8);
  EXPECT_EQ(frames.gaGammaEnabled[0], -1) << "any number but 0 is on";
  // A negative gamma is not limited to the smallest one but falls back to 1.0, which changes
  // nothing.
  IniFile::WriteIniString("Gamma Korrektur", "Gamma", "-1", file);
  modFilter::LoadGammaSettings();
  EXPECT_EQ(frames.gaGamma[0], 1.0);
  frames.gaGamma[0] = 2.5;
  frames.gaGammaEnabled[0] = 0;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  modFilter::SaveGammaSettings();
  // The default locale holds for the whole process, so it is put back at once; later tests expect
  // a decimal point.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_EQ(IniFile::ReadIniString("Gamma Korrektur", "Gamma", "", file), "2,5");
  EXPECT_EQ(IniFile::ReadIniString("Gamma Korrektur", "Enabled", "", file), "0");
}

TEST_F(Filters, TheGammaDialogLimitsTheTypedGammaAndBuildsItsTable) {
  App().gaLangText[0][413] = "Gamma correction";
  App().gaLangText[0][415] = "Gamma correction on";
  App().gaLangText[0][416] = "Gamma:";
  App().gaLangText[0][339] = "OK";
  App().gaLangText[0][0] = "Close";
  Readout().gaGamma[0] = 1.5;
  frmGammaCorrection form;
  form.Load();
  form.Show(nullptr);
  QWidget* w = form.Widget();
  EXPECT_EQ(Readout().gbolfrmGammaCorrectionLoaded, -1);
  EXPECT_EQ(Text(w, "txtGamma"), "1.5");
  auto* text = FindAs<QLineEdit>(w, "txtGamma");
  text->clear();
  text->setFocus();
  // Typed key by key, because setText would go past the check that refuses letters.
  QTest::keyClicks(text, "7x");
  EXPECT_EQ(text->text(), "7") << "a letter is refused";
  QTest::keyClick(text, Qt::Key_Return);
  // Return applies the box: 7 is above the upper limit 5 and is rewritten with two decimals, while
  // the value shown at loading, 1.5, was not padded.
  EXPECT_EQ(text->text(), "5.00");
  EXPECT_EQ(Readout().gaGamma[0], 5.0);
  EXPECT_EQ(Readout().gaGammaTable[0][128], 222) << "round(255 (128/255)^0.2)";
  text->clear();
  // OK applies the box without a Return before it and also saves: the empty box counts as 1.0,
  // stored as "1".
  ASSERT_TRUE(Press(w, "cmdOK"));
  EXPECT_EQ(Readout().gaGamma[0], 1.0) << "an empty box";
  EXPECT_EQ(IniFile::ReadIniString("Gamma Korrektur", "Gamma", "", modFilter::GetFilterIniPath()), "1");
  ASSERT_TRUE(Press(w, "chkGamma"));
  EXPECT_EQ(Readout().gaGammaEnabled[0], -1);
  // The check box takes effect on the main window's menu at once, without OK.
  EXPECT_TRUE(neighbours->main.GammaCorrectionMenuChecked());
  text->setText("0,1");
  QTest::keyClick(text, Qt::Key_Return);
  // 0.1 is below the lower limit 0.2. The comma is accepted here too, and the formatted text has
  // no leading zero.
  EXPECT_EQ(text->text(), ".20");
  EXPECT_FALSE(Screenshot(w, "frmGammaCorrection").isEmpty());
  ASSERT_TRUE(Press(w, "cmdClose"));
  // The form may finish unloading only once events are handled, so this waits instead of checking
  // straight after the click.
  qv::ui::testing::WaitUntil([&] { return !form.IsLoaded(); });
  EXPECT_EQ(Readout().gbolfrmGammaCorrectionLoaded, 0);

  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  form.Load();
  auto* again = FindAs<QLineEdit>(form.Widget(), "txtGamma");
  again->setText("7");
  QTest::keyClick(again, Qt::Key_Return);
  EXPECT_EQ(again->text(), "5,00");
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  form.Unload();
}

TEST_F(Filters, TheScaleModeDialogOffersWhatTheSourceCanShow) {
  Cam().CamVers.ScaleMode = 2;
  // Steps (1, 1) leave nothing to expand, so just option 0 can be chosen, and loading the dialog
  // already sets the mode to 0. The mode found at loading, 2, has to be remembered for the close.
  Steps(1, 1);
  frmFilterQuadmode form;
  form.Load();
  form.Show(nullptr);
  QWidget* w = form.Widget();
  EXPECT_EQ(form.Caption(), "Filter For Quadmode / Compression X2");
  EXPECT_TRUE(FindAs<QRadioButton>(w, "optQuadScaleing", 0)->isChecked());
  for (int i = 1; i <= 3; ++i) EXPECT_FALSE(FindAs<QRadioButton>(w, "optQuadScaleing", i)->isEnabled()) << i;
  EXPECT_EQ(Cam().CamVers.ScaleMode, 0);
  EXPECT_FALSE(Screenshot(w, "frmFilterQuadmode").isEmpty());
  ASSERT_TRUE(Press(w, "cmdClose"));
  EXPECT_EQ(Cam().CamVers.ScaleMode, 2) << "close puts the mode back";
  qv::ui::testing::WaitUntil([&] { return !form.IsLoaded(); });

  Steps(2, 2);
  Cam().CamVers.ScaleMode = 4;
  form.Load();
  w = form.Widget();
  // Mode 4 belongs to option 3, which a quad-mode source does not offer, so none of the visible
  // options is checked.
  for (int i = 0; i <= 2; ++i) EXPECT_FALSE(FindAs<QRadioButton>(w, "optQuadScaleing", i)->isChecked()) << i;
  EXPECT_FALSE(form.Model().option(3).visible);
  ASSERT_TRUE(Press(w, "optQuadScaleing", 1));
  // A choice takes effect as soon as it is clicked; OK is what writes it to the file.
  EXPECT_EQ(Cam().CamVers.ScaleMode, 1);
  ASSERT_TRUE(Press(w, "cmdOK"));
  EXPECT_EQ(IniFile::ReadIniString("QuadMode", "ScaleMode", "", modFilter::GetFilterIniPath()), "1");
  EXPECT_TRUE(form.IsLoaded()) << "OK keeps the dialog open";
  form.Unload();

  Steps(2, 1);
  Cam().CamVers.ScaleMode = 4;
  form.Load();
  // For a compressed source mode 4 is option 3: the option's index and the mode's number are not
  // the same thing.
  EXPECT_TRUE(FindAs<QRadioButton>(form.Widget(), "optQuadScaleing", 3)->isChecked());
  EXPECT_FALSE(form.Model().option(1).visible);
  form.Unload();
}

// The pixels of a W x H frame the cross-hair inverted, as (column, row).
std::set<std::pair<int, int>> Inverted(int w, int h, int length, int width) {
  // These settings stay in the shared state after the call, which lets a caller check what drawing
  // made of them.
  Cam().glngLineLen = w;
  Cam().glngNumLin = h;
  Readout().glngXHairHalfLength = length;
  Readout().glngXHairWidth = width;
  std::vector<uint8_t> frame(static_cast<size_t>(w * h), 0);
  Xhair::DrawXhair(frame.data());
  std::set<std::pair<int, int>> set;
  for (int i = 0; i < w * h; ++i) {
    if (frame[static_cast<size_t>(i)] == 255) set.insert({i % w, i / w});
    // On a black frame an inverted byte is 255 and one inverted twice is 0 again, so another value
    // would mean that something other than inversion was drawn.
    EXPECT_TRUE(frame[static_cast<size_t>(i)] == 0 || frame[static_cast<size_t>(i)] == 255);
  }
  return set;
}

TEST_F(Filters, TheCrossHairIsAnOutlinedCrossAroundTheCentre) {
  std::set<std::pair<int, int>> expected;
  // The centre is (20, 10). The outline's columns 18 and 21 enclose the two columns of width 2,
  // and rows 8 and 11 do the same across. The corners such as (18, 8) are missing, since both
  // edges invert them. The lower arm, rows 12 to 16, is one row shorter than the upper, rows 2 to
  // 7.
  for (int row = 2; row <= 7; ++row) expected.insert({18, row}), expected.insert({21, row});
  for (int row = 12; row <= 16; ++row) expected.insert({18, row}), expected.insert({21, row});
  for (int col = 12; col <= 17; ++col) expected.insert({col, 8}), expected.insert({col, 11});
  for (int col = 22; col <= 27; ++col) expected.insert({col, 8}), expected.insert({col, 11});
  EXPECT_EQ(Inverted(40, 20, 6, 2), expected);

  const auto wide = Inverted(40, 20, 6, 3);
  // Columns 17 and 22 enclose the four columns 18 to 21, so column 18 is now inside the outline
  // and stays black.
  EXPECT_TRUE(wide.count({17, 4}) && wide.count({22, 4})) << "width 3 draws as width 4";
  EXPECT_FALSE(wide.count({18, 4}));
  // Called for its effect on the stored width; the pixels are not looked at.
  Inverted(40, 20, 6, 0);
  EXPECT_EQ(Readout().glngXHairWidth, 2) << "width 0 becomes 2";

  // Odd heights: the centre row stays 10 with 21 rows and becomes 12 with
  // 23; the horizontal arms lie one row above and below it.
  const auto odd21 = Inverted(40, 21, 6, 2);
  EXPECT_TRUE(odd21.count({12, 9}) && odd21.count({12, 11}));
  const auto odd23 = Inverted(40, 23, 6, 2);
  EXPECT_TRUE(odd23.count({12, 11}) && odd23.count({12, 13}));

  // W 10, H 8: the centre is (5, 4), the arms lie on rows 2 and 5. An arm
  // past the left edge continues at the end of the row above; one above the
  // first row is cut.
  const auto edge = Inverted(10, 8, 6, 2);
  // The left arm runs from column 5 - 8 = -3 to 5 - 3 = 2. In row 2, column -3 is byte 2 x 10 - 3
  // = 17, which is column 7 of row 1.
  EXPECT_TRUE(edge.count({9, 1}) && edge.count({7, 1})) << "row 2's left arm ends in row 1";
  EXPECT_TRUE(edge.count({9, 4})) << "row 5's left arm ends in row 4";
  int column3 = 0;
  for (const auto& p : edge) column3 += p.first == 3 && p.second <= 2 ? 1 : 0;
  EXPECT_EQ(column3, 2) << "the upward arm keeps rows 0 and 1 (its corner cancels)";
}

TEST_F(Filters, TheCrossHairDialogTakesItsDesignTextsAndLimitsTheLength) {
  SetGeometry(40, 200);
  frmXHair form;
  form.Load();
  form.Show(nullptr);
  QWidget* w = form.Widget();
  EXPECT_EQ(Readout().glngXHairHalfLength, 50);
  EXPECT_EQ(Readout().glngXHairWidth, 2);
  // The box shows the full length, the state holds half of it. 100 stands although the frame is 40
  // wide: the limit acts on an edit, not on loading.
  EXPECT_EQ(Text(w, "txt_xHairLength"), "100");
  ASSERT_TRUE(qv::ui::testing::SetText(w, "txt_xHairLength", "60"));
  // The 40 pixel side sets the limit, not the 200 pixel one; 60 is cut to 36, and half of that,
  // 18, is stored.
  EXPECT_EQ(Text(w, "txt_xHairLength"), "36") << "2 x round((40 - 4) / 2)";
  EXPECT_EQ(Readout().glngXHairHalfLength, 18);
  ASSERT_TRUE(Press(w, "chkXHair"));
  EXPECT_EQ(Readout().gbolXHair, -1);
  auto* length = FindAs<QLineEdit>(w, "txt_xHairLength");
  length->setFocus();
  QTest::keyClicks(length, "a");
  EXPECT_EQ(length->text(), "36") << "digits only";
  ASSERT_TRUE(qv::ui::testing::SetText(w, "txt_xHairWidth", "5"));
  // The odd width is stored as typed, not rounded to an even one by the dialog.
  EXPECT_EQ(Readout().glngXHairWidth, 5);
  EXPECT_FALSE(Screenshot(w, "frmXHair").isEmpty());
  form.Unload();
  form.Load();
  // The values live in the read-out state, not in the form, so a fresh load shows the edited
  // length and not 100 again.
  EXPECT_EQ(Text(form.Widget(), "txt_xHairLength"), "36") << "the settings last";
  form.Unload();
}

TEST_F(Filters, LiveFramesCarryTheCrossHairWhileItIsOn) {
  SetGeometry(40, 20);
  ASSERT_EQ(OpenGrabber("x", 0, 100), 0);
  Readout().gbolXHair = -1;
  Readout().glngXHairHalfLength = 6;
  Readout().glngXHairWidth = 2;
  ReadAndShowFrame(0, FC_LIVE_START);
  ReadAndShowFrame(1, FC_LIVE_NEXT);
  // Row 2, column 18 is the top of the upper arm's left edge for a 40 x 20 frame with half length
  // 6 and width 2.
  EXPECT_EQ(grabber.Finished()[2 * 40 + 18], 255) << "drawn into the grabber's buffer";
  Readout().gbolXHair = 0;
  ReadAndShowFrame(2, FC_LIVE_NEXT);
  EXPECT_EQ(grabber.Finished()[2 * 40 + 18], 0);
}

}  // namespace
