/*
 * Checks the reading and writing of ini values: the selected adapter and camera in the data
 * folder, the camera names in the Windows folder, the length limit of a value, and the handling of
 * a refused write. Each test works on files below the fixture's folders and reads values back
 * through IniFile or looks at the file itself. The order of calls matters where a test shows the
 * state before and after the first write.
 */
#include <gtest/gtest.h>

#include "AppState.h"
#include "ini/IniFile.h"
#include "testing/ServicesFixture.h"

namespace {

using IniFileTest = ServicesFixture;

TEST_F(IniFileTest, SelectionKeysLiveInTheDataFoldersGrabberIniFile) {
  EXPECT_EQ(IniFile::ReadAdapterMAC(), "");
  // The read before this did not create the file, so the check still gives 53. It gives 0 once the
  // writes have made the file.
  EXPECT_EQ(IniFile::CheckGrabberIniFile(), 53);
  IniFile::WriteAdapterMAC("00-11-22-33-44-55");
  IniFile::WriteCameraMAC("00-50-C2-00-00-01");
  EXPECT_EQ(IniFile::CheckGrabberIniFile(), 0);
  EXPECT_EQ(IniFile::ReadAdapterMAC(), "00-11-22-33-44-55");
  EXPECT_EQ(IniFile::ReadCameraMAC(), "00-50-C2-00-00-01");
  std::string content = ReadFile(dataFolder / "hpxgb.ini");
  EXPECT_NE(content.find("[CAMERA_REL]"), std::string::npos);
  EXPECT_NE(content.find("CameraMAC00=00-50-C2-00-00-01"), std::string::npos);
}

TEST_F(IniFileTest, CameraNamesLiveInTheWindowsFolder) {
  IniFile::WriteCameraName("00-50-C2-00-00-01", "Left camera");
  EXPECT_EQ(IniFile::ReadCameraName("00-50-C2-00-00-01"), "Left camera");
  // An empty address finds no name and gives an empty text.
  EXPECT_EQ(IniFile::ReadCameraName(""), "");
  EXPECT_EQ(IniFile::GetCameraNamesIniPath(), (windowsFolder / "hpxgbCameras.ini").string());
  EXPECT_TRUE(std::filesystem::exists(windowsFolder / "hpxgbCameras.ini"));
}

TEST_F(IniFileTest, ValuesAreCutAt2047Characters) {
  std::string file = (dataFolder / "long.ini").string();
  // The write takes all 3000 characters without complaint; the limit shows in the value read back.
  IniFile::WriteIniString("S", "K", std::string(3000, 'v'), file);
  EXPECT_EQ(IniFile::ReadIniString("S", "K", "", file), std::string(2047, 'v'));
  EXPECT_EQ(IniFile::ReadIniString("S", "missing", "dflt", file), "dflt");
}

TEST_F(IniFileTest, RefusedWriteClaimsNoSuccessAndIsLogged) {
  // A folder that is a plain file refuses the write whoever runs the test.
  std::filesystem::path notAFolder = root / "plain";
  WriteFile(notAFolder, "x");
  std::string logFile = (dataFolder / "qktest.log").string();
  // Set before the first refused write, because both refusals are looked up in this log
  // afterwards.
  App().gstrLogFile = logFile;
  const std::string file = (notAFolder / "x.ini").string();
  // One box names the file and the reason; the next refusals are logged only.
  ExpectBox(QString::fromStdString("Not a directory while writing " + file), 1);
  EXPECT_FALSE(IniFile::WriteIniString("S", "K", "v", file));
  // Uses another key, so the log can show that this refusal was recorded too, although no second
  // box appears.
  EXPECT_FALSE(IniFile::WriteIniString("S", "L", "v", file));
  EXPECT_EQ(ui.Boxes().size(), 1u);
  EXPECT_NE(ReadFile(logFile).find("could not write [S] K into " + file + " (Not a directory)"), std::string::npos);
  EXPECT_NE(ReadFile(logFile).find("could not write [S] L"), std::string::npos);
  // A write without a file name has no file to name: logged only.
  EXPECT_FALSE(IniFile::WriteIniString("S", "K", "v", ""));
  EXPECT_EQ(ui.Boxes().size(), 1u);
}

}  // namespace
