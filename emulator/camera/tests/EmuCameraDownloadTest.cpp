// The emulated camera during a download: erasing, the erased state ":v"
// shows, images taken raw and the restart after an application image.

#include <gtest/gtest.h>

#include <string>

#include "CameraHarness.h"

namespace {

TEST(EmuCameraDownload, EraseMakesTheCameraDeafThenVersionShowsTheErasedArea) {
  struct Case {
    const char* model;
    const char* erase;
    std::string version;
    int area;
  } cases[] = {
      {"7500", ":ERASEEPCS1", "V60001-B1.00-V4.70-F0.00", 1},
      {"7500", ":ERASEEPCS2", "V60001-B1.00-V4.70-F3.10", 2},
      {"7500", ":ERASEAPP", "BOOTV60001-B1.00-V4.70-F3.10", 3},
      {"4", ":ERASEEPCS1", "V400040800-B1.40-V1.17-F0.00--1.00", 1},
      {"3", ":E", "V300030400-B1.30-V0.80-F0.00--1.00", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.model) + c.erase);
    CameraHarness h(c.model);
    h.camera->SetDownloadKnobs({500, 0, ""});
    h.camera->Receive(c.erase);
    h.At(100 * kMs);
    EXPECT_EQ(h.Ask(":v"), "");  // deaf while erasing (":E" ends here, after its silence)
    h.At(700 * kMs);
    EXPECT_EQ(h.Ask(":v"), c.version);
    EXPECT_EQ(h.camera->ErasedArea(), c.area);
  }
  // Erase commands of the other family are not taken.
  CameraHarness h("3");
  h.Ask(":ERASEAPP");
  EXPECT_EQ(h.camera->ErasedArea(), 0);
}

TEST(EmuCameraDownload, ImageIsTakenRawUntilASecondOfSilenceAndApplicationRestarts) {
  CameraHarness h("7500");
  h.camera->SetDownloadKnobs({100, 2000, "V60001-B1.00-V4.80-F3.10"});
  h.camera->Receive(":ERASEAPP");
  h.At(200 * kMs);
  std::string image = ":h";
  for (int i = 0; i < 300; ++i) image.push_back(static_cast<char>(i % 256));
  image += ":v:c";  // commands inside the image are bytes of it
  h.camera->Receive(image.substr(0, 1));  // the ":" alone: the next byte decides
  h.camera->Receive(image.substr(1, 150));
  h.At(1100 * kMs);  // 900 ms of silence: still the image
  h.camera->Receive(image.substr(151));
  EXPECT_EQ(h.camera->Images().size(), 1u);
  EXPECT_FALSE(h.camera->Images()[0].complete);
  h.At(2100 * kMs);
  ASSERT_EQ(h.camera->Images().size(), 1u);
  EXPECT_TRUE(h.camera->Images()[0].complete);
  EXPECT_EQ(h.camera->Images()[0].bytes, image);
  EXPECT_EQ(h.camera->RestartCount(), 1);
  EXPECT_EQ(h.Ask(":v"), "");  // restarting
  h.At(4200 * kMs);
  EXPECT_EQ(h.Ask(":v"), "V60001-B1.00-V4.80-F3.10");
  // Without an erase, ":e" is no image but an unknown command.
  h.Ask(":e0");
  EXPECT_EQ(h.camera->Images().size(), 1u);
}

TEST(EmuCameraDownload, EveryByteIsKeptWithItsTime) {
  CameraHarness h("4");
  h.camera->Receive(":v");
  h.At(5 * kMs);
  h.camera->Receive(std::string("\0\r", 2));
  const auto bytes = h.camera->ReceivedBytes();
  ASSERT_EQ(bytes.size(), 4u);
  EXPECT_EQ(bytes[0].first, 0);
  EXPECT_EQ(bytes[3].first, 5 * kMs);
  EXPECT_EQ(bytes[2].second, 0);
  EXPECT_EQ(bytes[3].second, '\r');
}

}  // namespace

namespace {

TEST(EmuCameraSd, WritingSetToTakeAWhileEndsByItself) {
  CameraHarness h("7500");
  h.camera->SetSdWritingTime(10000);
  h.Ask(":?s");
  h.At(9000 * kMs);
  EXPECT_EQ(h.Ask(":GR07B8"), "01");
  h.At(10000 * kMs);
  EXPECT_EQ(h.Ask(":GR07B8"), "00");
  // Without the knob only the abort ends it.
  h.camera->SetSdWritingTime(0);
  h.Ask(":?s");
  h.At(60000 * kMs);
  EXPECT_EQ(h.Ask(":GR07B8"), "01");
  h.Ask(":GW0D28");
  EXPECT_EQ(h.Ask(":GR07B8"), "00");
}

}  // namespace
