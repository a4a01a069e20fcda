// The emulated camera's permanent store kept in a file: every field of the
// settings read back as written, a camera made anew on the file powering up
// with what ":pc" stored, and a file that holds no store refused.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "CameraHarness.h"
#include "EmuCameraStore.h"

namespace {

class EmuCameraStoreFile : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(::mkdtemp(folder_), nullptr);
    path = std::string(folder_) + "/store.txt";
  }
  void TearDown() override {
    std::remove(path.c_str());
    ::rmdir(folder_);
  }
  std::string path;

 private:
  char folder_[32] = "/tmp/emu-store-XXXXXX";
};

TEST_F(EmuCameraStoreFile, EveryFieldIsReadBackAsWritten) {
  nvi::EmuCameraSettings s;
  for (size_t i = 0; i < s.reg.size(); ++i) s.reg[i] = static_cast<uint16_t>(0x100 + i);
  for (size_t i = 0; i < s.amp.size(); ++i) s.amp[i] = static_cast<uint8_t>(200 + i);
  s.clock1 = 0x60E403;
  s.clock2 = 0x40E403;
  s.r34 = 0x40001234;
  s.r38 = 0x80000F00;
  s.r3c = 0xC0000007;
  s.correctionSwitch = 3;
  s.columnTable = {0, 1, 255, 7};
  for (size_t i = 0; i < s.exchange.size(); ++i) s.exchange[i] = static_cast<uint8_t>(16 - i);
  s.correctionWords = {0x301, 0x2FF};
  for (size_t i = 0; i < s.m.size(); ++i) s.m[i] = 0xF0000000u + static_cast<uint32_t>(i);
  s.left = 64, s.top = 32, s.width = 640, s.height = 480, s.geometryMode = 2;
  s.frameRate = 2000, s.exposure = 499, s.gain = 3, s.black = 128, s.burst = 5;
  s.sensorParams = {65600, 12, 34};
  s.gRegisters = {{0x07B8, 1}, {0x0D28, 0xFFFFFFFFu}};
  s.slopeCount = 2, s.slopeValue = 70, s.powerOnRecording = 1, s.portA = 0xA5, s.k = 9, s.l = 10, s.profile = 4;
  s.sdWriting = true;
  for (size_t i = 0; i < s.nameBlock.size(); ++i) s.nameBlock[i] = static_cast<uint8_t>('A' + i % 26);
  std::string error;
  ASSERT_TRUE(nvi::EmuCameraStore::Save(path, s, &error)) << error;
  nvi::EmuCameraSettings read;
  ASSERT_TRUE(nvi::EmuCameraStore::Load(path, read, &error)) << error;
  EXPECT_EQ(read, s);
}

TEST_F(EmuCameraStoreFile, ACameraMadeAnewPowersUpWithWhatPcStored) {
  CameraHarness first("7500");
  ASSERT_TRUE(first.camera->SetStoreFile(path));
  first.Ask(":q0001F4:d0000002801E0");
  // Not stored yet: a camera made now powers up as the model does.
  {
    CameraHarness before("7500");
    ASSERT_TRUE(before.camera->SetStoreFile(path));
    EXPECT_EQ(before.Ask(":q?").substr(0, 6), "0003E8");
  }
  first.Ask(":pc");
  first.At(first.clock->Now() + 600 * kMs);  // deaf meanwhile
  first.Ask(":q000100");                     // changed after the store: not kept
  ASSERT_EQ(first.camera->Settings().frameRate, 0x100u);
  // The file, read as text: one line per setting, the stored values.
  {
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\nframeRate 500\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nwidth 640\n"), std::string::npos);
    EXPECT_NE(text.find("\nheight 480\n"), std::string::npos);
  }
  CameraHarness second("7500");
  ASSERT_TRUE(second.camera->SetStoreFile(path));
  EXPECT_EQ(second.camera->StoredSettings(), first.camera->StoredSettings());
  EXPECT_EQ(second.camera->Settings(), first.camera->StoredSettings());
  EXPECT_EQ(second.Ask(":q?").substr(0, 6), "0001F4");
  EXPECT_EQ(second.camera->Settings().width, 640u);
  // A camera without the file knows nothing of it.
  CameraHarness other("7500");
  EXPECT_EQ(other.Ask(":q?").substr(0, 6), "0003E8");
}

TEST_F(EmuCameraStoreFile, AFileThatHoldsNoStoreIsRefused) {
  std::ofstream(path) << "frameRate 500\nthis is not a store\n";
  CameraHarness cam("7500");
  std::string error;
  EXPECT_FALSE(cam.camera->SetStoreFile(path, &error));
  EXPECT_NE(error.find("not one of a store"), std::string::npos) << error;
  EXPECT_EQ(cam.Ask(":q?").substr(0, 6), "0003E8");
  std::ofstream(path, std::ios::trunc) << "reg 1 2 3\n";
  EXPECT_FALSE(cam.camera->SetStoreFile(path, &error));
  EXPECT_EQ(cam.camera->Settings(), cam.camera->Row().powerUp);
}

}  // namespace
