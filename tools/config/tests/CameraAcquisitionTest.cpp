// The Acquisition page against the emulated interface with the emulated
// camera behind its serial port and on its data channel 0, as
// "nvi-emulator --camera 7500" runs them: the program sends the camera no
// commands, so the camera sends frames only when an earlier host left it
// writing live; an idle camera sends none and the page says so. Without a
// camera, the interface's own pattern in the geometry the program asks for.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "EmuCamera.h"
#include "EmuCameraClock.h"
#include "EmuCameraModel.h"
#include "EmuCameraUart.h"
#include "EmuData.h"
#include "EmuSerial.h"
#include "QvAcquisitionPage.h"
#include "QvConfig.h"
#include "TavrelFixture.h"

namespace {

namespace fs = std::filesystem;
using namespace tavrel;
using namespace qv::ui::testing;
using tavrel::testing::TavrelTest;

constexpr const char* kCameraType = "Standard CameraLink Camera";
constexpr int kWidth = 640, kHeight = 480;  // the camera object's size, as Apply leaves it
constexpr int kSensorWidth = 1280;          // the camera's lines

// Byte `offset` of a live frame of the camera with this frame counter, past
// its 108-byte information field: line o / 1280, column o % 1280.
int PatternAt(uint32_t offset, uint32_t counter) {
  return static_cast<int>((offset % kSensorWidth + 3 * (offset / kSensorWidth) + 29 * counter) & 0xFF);
}

struct CameraAcquisition : TavrelTest {
  enum class Camera { NONE, IDLE, LIVE };
  // The camera 7500 on UART 0 and data channel 0 (LIVE: left writing live;
  // NONE: no camera, the interface's own pattern), then the program connected
  // through the Device page with a Camera Link camera object and the
  // Acquisition page shown.
  void Connect(const char* address, Camera kind, uint32_t requestTimeout = 5000) {
    StartEmulator(address);
    channel->SetRate(kWidth * kHeight * 50.0);
    if (kind != Camera::NONE) {
      serial = std::make_unique<nvi::EmuSerial>(*emulator);
      camera = std::make_shared<nvi::EmuCamera>(
          *nvi::EmuCameraModel::Find("7500"), std::make_shared<nvi::EmuCameraClock>(nvi::EmuCameraClock::Kind::STEADY));
      if (kind == Camera::LIVE) {
        ASSERT_TRUE(camera->ApplyFault("live-at-connect"));
      }
      nvi::EmuCameraUart::Attach(*serial, camera, channel.get());
    }
    Start();
    AddEntry("Bench", address, kCameraType);
    app->m_config.SetRequestTimeOut(requestTimeout);
    Show();
    ASSERT_NE(app->m_camera, nullptr);
    ASSERT_TRUE(app->m_sheet.SetActivePage(1));
  }
  void TearDown() override {
    app.reset();
    serial.reset();
    TavrelTest::TearDown();
  }
  QvAcquisitionPage& Page() const { return *app->GetPages().acquisition; }
  QWidget* Form() const { return app->GetPages().acquisition; }
  // Save `count` frames of the running grab as Windows bitmaps into a new
  // folder; the files written there.
  std::vector<fs::path> SaveBitmaps(int count) {
    const fs::path folder = File("saved");
    fs::create_directories(folder);
    Page().m_saveFolder = QString::fromStdString(folder.string());
    Press(Form(), QString::number(QvAcquisitionPage::IDC_FORMAT_BITMAP));
    EXPECT_TRUE(SetText(Form(), QStringLiteral("1033"), QString::number(count)));
    Press(Form(), QStringLiteral("1035"));
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
    return files;
  }

  std::unique_ptr<nvi::EmuSerial> serial;
  std::shared_ptr<nvi::EmuCamera> camera;
};

// The display in its Qt window, for the screenshot.
struct CameraWindow : CameraAcquisition {
  void SetUp() override {
    CameraAcquisition::SetUp();
    display.reset();
  }
};

// Grab - Continuous from a camera left live: the display window shows its
// frames, and two saved as Windows bitmaps hold them as Qt's reader sees
// them: the image marker, then the camera's pattern, line after line. The
// camera object leaves the interface's width and height undefined (0 in
// its geometry registers): the interface fills the image of 640 x 480 with
// the camera's lines of 1280 as they come, two image rows a line, as the
// hardware does; a picture of whole lines takes the camera's own width.
TEST_F(CameraWindow, ALiveCameraIsShownAndSavedAsItsPattern) {
  Connect("127.0.153.13", Camera::LIVE);
  EXPECT_EQ(emulator->PeekRegister(0x10) & 0x3FFF, 0u) << "the width is left undefined";
  Press(Form(), QStringLiteral("1036"));
  ASSERT_TRUE(WaitUntil([&] { return app->m_display.GetLastImageID(0) > 3; }, 10000));
  QWidget* window = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top->objectName() == QStringLiteral("QvWindow") && top->isVisible()) window = top;
  }
  ASSERT_NE(window, nullptr);
  const QImage shown = window->grab().toImage();
  EXPECT_GT(qGray(shown.pixel(kWidth / 2 + 7, kHeight / 2)) + qGray(shown.pixel(kWidth / 2, kHeight / 2 + 9)), 0);
  EXPECT_FALSE(Screenshot(window, QStringLiteral("tavrel_display_camera")).isEmpty());

  const std::vector<fs::path> files = SaveBitmaps(2);
  ASSERT_EQ(files.size(), 2u);
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    EXPECT_EQ(file.extension(), ".bmp");
    const QImage image(QString::fromStdString(file.string()));
    ASSERT_FALSE(image.isNull());
    ASSERT_EQ(image.size(), QSize(kWidth, kHeight));
    const auto byte = [&](uint32_t offset) { return qGray(image.pixel(offset % kWidth, offset / kWidth)); };
    EXPECT_EQ(std::vector<int>({byte(0), byte(1), byte(2), byte(3)}), std::vector<int>({0x00, 0xFF, 0x00, 0xFF}));
    const uint32_t counter = static_cast<uint32_t>(byte(4) | byte(5) << 8);
    EXPECT_GT(counter, 0u);
    for (const uint32_t offset : {200u, 640u, 1279u, 1280u + 5u, 100000u, 307199u}) {
      EXPECT_EQ(byte(offset), PatternAt(offset, counter)) << offset;
    }
  }
  Press(Form(), QStringLiteral("1037"));
  // The statistics at their next refresh: images, none of them bad.
  ASSERT_TRUE(WaitUntil(
      [&] {
        const QString status = Text(Form(), "1011");
        return status.startsWith(QStringLiteral("Image: ")) && !status.startsWith(QStringLiteral("Image: 0000000000"));
      },
      5000));
  EXPECT_TRUE(Text(Form(), "1011").endsWith(QStringLiteral("(Bad: 00000)"))) << Text(Form(), "1011").toStdString();
}

// Without a camera the interface sends its own pattern in the geometry the
// program wrote when it connected (the camera object's 640 x 480 grey): a
// saved bitmap holds the pattern down to its last line.
TEST_F(CameraAcquisition, WithoutACameraTheImageFillsTheGeometryAsked) {
  Connect("127.0.153.15", Camera::NONE);
  EXPECT_EQ(emulator->PeekRegister(nvi::kRegImageSize), static_cast<uint32_t>(kWidth * kHeight));
  Press(Form(), QStringLiteral("1059"));  // display: None
  Press(Form(), QStringLiteral("1036"));
  const std::vector<fs::path> files = SaveBitmaps(1);
  Press(Form(), QStringLiteral("1037"));
  ASSERT_EQ(files.size(), 1u);
  const QImage image(QString::fromStdString(files[0].string()));
  ASSERT_EQ(image.size(), QSize(kWidth, kHeight));
  const uint32_t id = static_cast<uint32_t>(std::stoul(files[0].stem().string()));
  for (const auto& [x, y] : {std::pair{7, 3}, {100, 102}, {0, 103}, {639, 479}}) {
    EXPECT_EQ(qGray(image.pixel(x, y)), nvi::EmuDataChannel::PatternByte(id, y * kWidth + x)) << x << ", " << y;
  }
}

// Grab - Single from an idle camera: the interface is asked for an image,
// none comes, and the page tells why: a time-out and one bad image.
TEST_F(CameraAcquisition, AnIdleCameraSendsNothingAndTheLastErrorSaysSo) {
  Connect("127.0.153.14", Camera::IDLE, 300);
  ASSERT_TRUE(Select(Form(), QStringLiteral("1125"), QStringLiteral("Grab - Single")));
  Press(Form(), QStringLiteral("1059"));  // display: None
  Press(Form(), QStringLiteral("1036"));
  ASSERT_TRUE(WaitUntil([&] { return Text(Form(), "1011").endsWith(QStringLiteral("(Bad: 00001)")); }, 5000))
      << Text(Form(), "1011").toStdString();
  EXPECT_TRUE(Text(Form(), "1012").startsWith(QStringLiteral("QV_RESULT_TIMEOUT: ")))
      << Text(Form(), "1012").toStdString();
  EXPECT_EQ(channel->Stats().imagesSent, 0u);
  EXPECT_FALSE(channel->ControlWords().empty()) << "the interface was asked for the image";
}

}  // namespace
