// The compressor choice window, offscreen by control names, reached the way
// both callers reach it: AVISetOptions of the writer library and the
// compressor manager's ICCompressorChoose.

#include <QApplication>
#include <QListWidget>
#include <QSlider>

#include "Avi2Lib.h"
#include "AviTestSupport.h"
#include "CompressorList.h"
#include "CompressorManager.h"
#include "UiTest.h"

namespace {

using namespace qv::ui::testing;
using qv::avi::FourCCText;

class CompressorChoiceWindow : public UiTest {};

TEST_F(CompressorChoiceWindow, TheChosenCompressorAndQualityAreInTheRecord) {
  qv::avi::AviWriterOptions opt = avitest::Options(100, 48, 8, 25, "DIB ", 0);
  OnModal("CompressorChoiceDialog", [](QDialog& dialog) {
    auto* list = FindAs<QListWidget>(&dialog, "lstCompressor");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->currentItem()->text(), "Full Frames (Uncompressed) (DIB )");
    EXPECT_FALSE(FindAs<QSlider>(&dialog, "sldQuality")->isEnabled());  // no quality for raw frames
    EXPECT_TRUE(Select(&dialog, "lstCompressor", "MJPEG (Motion JPEG) (MJPG)"));
    auto* quality = FindAs<QSlider>(&dialog, "sldQuality");
    EXPECT_TRUE(quality->isEnabled());
    quality->setValue(75);
    EXPECT_EQ(Text(&dialog, "lblQuality"), "75");
    Screenshot(&dialog, "CompressorChoiceDialog");
    Press(&dialog, "cmdOK");
  });
  EXPECT_EQ(AVISetOptions(&opt, nullptr, 0), 0);
  EXPECT_EQ(FourCCText(opt.compressor.fccHandler), "MJPG");
  EXPECT_EQ(opt.compressor.lQ, 7500);
}

// Asked for by a window that is not on the screen yet (the AVI dialog
// while it loads), the choice opens over the window the operator works in.
TEST_F(CompressorChoiceWindow, AnOwnerNotShownYetPlacesTheChoiceOverTheActiveWindow) {
  QWidget main;
  main.setObjectName("mainWindow");
  main.setGeometry(0, 0, 320, 260);  // away from the middle of the screen
  main.show();
  QApplication::setActiveWindow(&main);
  ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == &main; }));
  QWidget loading;  // made, not shown
  loading.setGeometry(470, 330, 300, 200);  // where the choice would open over it
  qv::avi::AviWriterOptions opt = avitest::Options(100, 48, 8, 25, "DIB ", 0);
  QPoint centre;
  OnModal("CompressorChoiceDialog", [&](QDialog& dialog) {
    centre = dialog.frameGeometry().center();
    Press(&dialog, "cmdOK");
  });
  EXPECT_EQ(AVISetOptions(&opt, &loading, 0), 0);
  EXPECT_TRUE(main.frameGeometry().contains(centre))
      << centre.x() << "," << centre.y() << " outside the active window";
}

TEST_F(CompressorChoiceWindow, CancellingKeepsTheRecord) {
  qv::avi::AviWriterOptions opt = avitest::Options(100, 48, 8, 25, "FFV1", 300);
  OnModal("CompressorChoiceDialog", [](QDialog& dialog) {
    EXPECT_EQ(FindAs<QListWidget>(&dialog, "lstCompressor")->currentItem()->text(),
              "FFmpeg video codec #1 (FFV1)");
    EXPECT_TRUE(Select(&dialog, "lstCompressor", "MJPEG (Motion JPEG) (MJPG)"));
    Press(&dialog, "cmdCancel");
  });
  EXPECT_LT(AVISetOptions(&opt, nullptr, 0), 0);
  EXPECT_EQ(FourCCText(opt.compressor.fccHandler), "FFV1");
  EXPECT_EQ(opt.compressor.lQ, 300);
}

TEST_F(CompressorChoiceWindow, TheToolsChoiceGetsAnOpenCompressor) {
  qv::avi::COMPVARS choice;
  choice.cbSize = sizeof choice;
  OnModal("CompressorChoiceDialog", [](QDialog& dialog) {
    EXPECT_TRUE(Select(&dialog, "lstCompressor", "Full Frames (Uncompressed) (DIB )"));
    Press(&dialog, "cmdOK");
  });
  ASSERT_TRUE(qv::avi::ICCompressorChoose(nullptr, qv::avi::ICMF_CHOOSE_ALLCOMPRESSORS, nullptr, nullptr, &choice,
                                          nullptr));
  EXPECT_EQ(choice.fccType, qv::avi::ICTYPE_VIDEO);
  EXPECT_EQ(FourCCText(choice.fccHandler), "DIB ");
  ASSERT_NE(choice.hic, nullptr);
  qv::avi::ICINFO info;
  EXPECT_GT(qv::avi::ICGetInfo(choice.hic, &info, sizeof info), 0);
  OnModal("CompressorChoiceDialog", [](QDialog& dialog) { Press(&dialog, "cmdCancel"); });
  qv::avi::HIC before = choice.hic;
  EXPECT_FALSE(qv::avi::ICCompressorChoose(nullptr, 0, nullptr, nullptr, &choice, nullptr));
  EXPECT_EQ(choice.hic, before);
  EXPECT_EQ(qv::avi::ICClose(choice.hic), qv::avi::ICERR_OK);
}

}  // namespace
