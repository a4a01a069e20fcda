/*
 * Checks how the auto-save parameters pass between the fields in FilesMod() and the
 * [AutoSave_Params] section of AutoSave.ini in the data folder. The loading cases write the file
 * by hand, load it and look at the fields; the storing cases set fields, save one key or all of
 * them and read the file back, through the profile functions and through Python's parser. Fields
 * and file are shared by the steps of a case, so many expectations depend on what an earlier step
 * left there.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "AppState.h"
#include "Environment.h"
#include "FilesModule.h"
#include "FilesState.h"
#include "Profile.h"
#include "save/AutoSave.h"
#include "testing/FilesFixture.h"

namespace {

using modAutoSave::LoadAutoSaveParams;
using modAutoSave::SaveAutoSaveParams;

class AutoSave : public FilesFixture {
 protected:
  std::filesystem::path Ini() const { return dataFolder / "AutoSave.ini"; }
  // Adds the section line itself, so the caller passes key lines only, each ended by \r\n.
  void WriteIni(const std::string& lines) { WriteFile(Ini(), "[AutoSave_Params]\r\n" + lines); }
  // A reference to the live parameters: an assignment through it is what the next save writes.
  AutoSaveParams& P() { return FilesMod().AutoSaveParam; }
  // Python's configparser reading of the file: "key=value" lines of the
  // section, or "error".
  std::string PythonReading() {
    // Without optionxform=str the parser would turn CamTo into camto, and with interpolation on a
    // % in a value would be read as a reference. Python's error text goes into the result through
    // 2>&1, so a failed expectation shows it.
    const std::string command =
        "python3 -c \"import configparser,sys; c=configparser.ConfigParser(interpolation=None); "
        "c.optionxform=str; c.read(sys.argv[1], encoding='cp1252'); "
        "print(';'.join(k+'='+v for k,v in c['AutoSave_Params'].items()))\" '" +
        Ini().string() + "' 2>&1";
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
      char b[4096];
      size_t n = 0;
      while ((n = std::fread(b, 1, sizeof b, pipe)) > 0) out.append(b, n);
      ::pclose(pipe);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
  }
};

TEST_F(AutoSave, TheFileIsInTheDataFolder) {
  EXPECT_EQ(qv::platform::LocalPath(modAutoSave::GetAutoSaveIniPath()), Ini());
}

TEST_F(AutoSave, AMissingFileGivesTheDefaults) {
  // Both fields start away from their defaults: intBmpFrame must go from 5 to 1, while lngRawTo
  // must stay at 77.
  P().lngRawTo = 77;
  P().intBmpFrame = 5;
  LoadAutoSaveParams();
  EXPECT_EQ(P().lngFramesBefore, 10);
  EXPECT_EQ(P().lngFramesAfter, 10);
  EXPECT_EQ(P().lngMsBefore, 10);
  EXPECT_EQ(P().lngUploadMode, 2);
  EXPECT_EQ(P().strDirectory, "\\");
  EXPECT_EQ(P().strDrive, "C:");
  EXPECT_EQ(P().strRawFilename, "frame");
  EXPECT_EQ(P().strDirectoryBmp, "\\");
  EXPECT_EQ(P().strDriveBmp, "C:");
  EXPECT_EQ(P().strFilenameBmp, "frame");
  EXPECT_EQ(P().intBmpFrame, 1);
  EXPECT_EQ(P().lngRawRecordNumber, 1);
  EXPECT_EQ(P().strLastAutosaveDir, "C:\\");
  EXPECT_EQ(P().giAutoSave, 0);
  EXPECT_EQ(P().strAutoSaveDir, "C:\\");
  EXPECT_EQ(P().strAutoSaveFile, "frames");
  EXPECT_EQ(P().lngRawTo, 77);  // no default
  EXPECT_FALSE(P().bolDisplayFrames);
}

TEST_F(AutoSave, ValuesLoadByTheirConversions) {
  // The cases show two ways to read a number. The trigger counts take the leading digits, so
  // "12abc" gives 12, "2.5" gives 2 and an empty value 0. BmpFrame and RawFrom refuse a value that
  // is not wholly a number and keep what the field held; 70000, too large for 16 bits, is refused
  // by BmpFrame as well.
  struct Case {
    std::string line;
    // Sets the value that must survive a refused line; left empty where the line is expected to
    // load.
    std::function<void(AutoSaveParams&)> before;
    std::function<void(const AutoSaveParams&)> check;
  } cases[] = {
      {"frames before trigger=12abc", {}, [](const AutoSaveParams& p) { EXPECT_EQ(p.lngFramesBefore, 12); }},
      {"frames before trigger=", {}, [](const AutoSaveParams& p) { EXPECT_EQ(p.lngFramesBefore, 0); }},
      {"frames after trigger=2.5", {}, [](const AutoSaveParams& p) { EXPECT_EQ(p.lngFramesAfter, 2); }},
      {"BmpFrame=x", [](AutoSaveParams& p) { p.intBmpFrame = 9; },
       [](const AutoSaveParams& p) { EXPECT_EQ(p.intBmpFrame, 9); }},
      {"BmpFrame=70000", [](AutoSaveParams& p) { p.intBmpFrame = 9; },
       [](const AutoSaveParams& p) { EXPECT_EQ(p.intBmpFrame, 9); }},
      {"BmpFrame= 42 ", {}, [](const AutoSaveParams& p) { EXPECT_EQ(p.intBmpFrame, 42); }},
      {"RawFrom=12abc", [](AutoSaveParams& p) { p.lngRawFrom = 3; },
       [](const AutoSaveParams& p) { EXPECT_EQ(p.lngRawFrom, 3); }},
      {"CamTo=250", {}, [](const AutoSaveParams& p) { EXPECT_EQ(p.lngCamTo, 250); }},
      {"display frames=5", {}, [](const AutoSaveParams& p) { EXPECT_TRUE(p.bolDisplayFrames); }},
      {"filename=C:\\x\\y\\frame", {}, [](const AutoSaveParams& p) { EXPECT_EQ(p.strRawFilename, "frame"); }},
      {"filename=/srv/x/take", {}, [](const AutoSaveParams& p) { EXPECT_EQ(p.strRawFilename, "take"); }},
      {"driveBmp=D:\\pictures", {}, [](const AutoSaveParams& p) { EXPECT_EQ(p.strDriveBmp, "D:"); }},
      {"driveBmp=pictures",
       {},
       [](const AutoSaveParams& p) {
         EXPECT_EQ(p.strDriveBmp, "C:");  // the empty drive
         // The C: put in for a missing drive does no harm to a Linux folder: "C:/srv/pictures"
         // still resolves to "/srv/pictures".
         EXPECT_EQ(qv::platform::LocalPath(p.strDriveBmp + "/srv/pictures").string(), "/srv/pictures");
       }},
      {"directory=/srv/rec\r\ndrive=",  // a Linux folder stored without its drive
       {},
       [](const AutoSaveParams& p) {
         // The leading "/" of the directory makes the empty drive "/"; with "\rec", in the next
         // case, the drive stays empty.
         EXPECT_EQ(p.strDrive, "/");
         EXPECT_EQ(p.strDirectory, "/srv/rec");
       }},
      {"directory=\\rec\r\ndrive=", {}, [](const AutoSaveParams& p) { EXPECT_EQ(p.strDrive, ""); }},
      {"directoryBmp=C:\\data\\img.bmp", {}, [](const AutoSaveParams& p) { EXPECT_EQ(p.strDirectoryBmp, "\\data"); }},
      {"AutoSaveDir=  /srv/auto  ", {}, [](const AutoSaveParams& p) { EXPECT_EQ(p.strAutoSaveDir, "/srv/auto"); }},
      {"giAutoSave=1", {}, [](const AutoSaveParams& p) { EXPECT_EQ(p.giAutoSave, 1); }},
  };
  for (const Case& c : cases) {
    // Fresh parameters for each line, so that no value from the case before can satisfy a check.
    FilesMod().AutoSaveParam = AutoSaveParams();
    // Calling an empty std::function would throw, hence the test.
    if (c.before) c.before(P());
    WriteIni(c.line + "\r\n");
    LoadAutoSaveParams();
    // The checks sit in lambdas, so a failure message would not tell which line of the table it
    // belongs to without this trace.
    SCOPED_TRACE(c.line);
    c.check(P());
  }
}

// The dialogs never store a negative count of frames before the trigger; one
// from an edited file would start the saved range after the trigger frame.
// It is taken as none where it is read, and the log says so.
TEST_F(AutoSave, ANegativeCountOfFramesBeforeTheTriggerIsTakenAsNone) {
  WriteIni("frames before trigger=-5\r\nframes after trigger=7\r\n");
  LoadAutoSaveParams();
  EXPECT_EQ(P().lngFramesBefore, 0);
  EXPECT_EQ(P().lngFramesAfter, 7);
  // The file is named as the file system has it, with no Windows separator.
  EXPECT_TRUE(Logged("\"frames before trigger\" = -5 in " + Ini().string() + " is taken as 0"));
  WriteIni("frames before trigger=0\r\n");
  LoadAutoSaveParams();
  EXPECT_EQ(P().lngFramesBefore, 0);
  // The message for -5 contains "= -5 in" and cannot match here, so this shows that a stored 0 is
  // accepted without a log entry.
  EXPECT_FALSE(Logged("= 0 in"));
}

TEST_F(AutoSave, AFileFromWindowsReadsTheSame) {
  WriteFile(Ini(),
            "[AutoSave_Params]\r\nAutoSaveFile=Aufnahme_M\xFC"
            "ller\r\nframes after trigger=33\r\n");
  LoadAutoSaveParams();
  // The single cp1252 byte FC becomes the two UTF-8 bytes C3 BC: the fields hold UTF-8, the file
  // cp1252.
  EXPECT_EQ(P().strAutoSaveFile, "Aufnahme_M\xC3\xBCller");
  EXPECT_EQ(P().lngFramesAfter, 33);
}

TEST_F(AutoSave, KeysAreStoredByTheirRules) {
  WriteIni("directory=\\old\r\nfilename=old\r\n");
  P().bolDisplayFrames = true;
  SaveAutoSaveParams(ASK_DISPLAY_FRAMES);
  EXPECT_EQ(qv::platform::ReadProfileString(Ini(), "AutoSave_Params", "display frames", "?"), "1");
  // The trailing backslash is cut from the field as well as from the stored value. A directory
  // that is only "/" is stored whole, as the next step shows.
  P().strDirectory = "\\data\\rec\\";
  SaveAutoSaveParams(ASK_DIRECTORY);
  EXPECT_EQ(P().strDirectory, "\\data\\rec");
  EXPECT_EQ(qv::platform::ReadProfileString(Ini(), "AutoSave_Params", "directory", "?"), "\\data\\rec");
  P().strDirectory = "/";
  SaveAutoSaveParams(ASK_DIRECTORY);
  EXPECT_EQ(qv::platform::ReadProfileString(Ini(), "AutoSave_Params", "directory", "?"), "/");

  const std::string before = ReadFile(Ini());
  // 13 selects no key, and the file must stay the same byte for byte.
  SaveAutoSaveParams(13);
  EXPECT_EQ(ReadFile(Ini()), before);

  // Start values for the rule on empty texts: a blank directory or an empty file name leaves the
  // old entry in place, whereas an empty drive is written as empty.
  WriteIni("directory=\\old\r\nfilename=old\r\n");
  P().strDirectory = "  ";
  P().strRawFilename = "";
  P().strDrive = "";
  P().lngFramesBefore = 7;
  SaveAutoSaveParams(ASK_ALL);
  EXPECT_EQ(qv::platform::ReadProfileString(Ini(), "AutoSave_Params", "directory", "?"), "\\old");
  EXPECT_EQ(qv::platform::ReadProfileString(Ini(), "AutoSave_Params", "filename", "?"), "old");
  EXPECT_EQ(qv::platform::ReadProfileString(Ini(), "AutoSave_Params", "drive", "?"), "");
  EXPECT_EQ(qv::platform::ReadProfileString(Ini(), "AutoSave_Params", "frames before trigger", "?"), "7");
  const std::string python = PythonReading();
  // Keys already in the file keep their place and the new ones follow them, which is why this run
  // of three can be searched for as one text.
  EXPECT_NE(python.find("directory=\\old;filename=old;frames before trigger=7"), std::string::npos) << python;
  EXPECT_NE(python.find("display frames=1"), std::string::npos) << python;
  EXPECT_NE(python.find("CamTo=0"), std::string::npos) << python;

  // All keys, read back as they were stored.
  AutoSaveParams stored = P();
  // The copy keeps 7 frames before the trigger, the display switch and the empty drive from the
  // steps above; the last three expectations rely on them.
  stored.strDirectory = "\\x";
  stored.strRawFilename = "take";
  stored.lngRawTo = 44;
  stored.giAutoSave = 1;
  P() = stored;
  SaveAutoSaveParams(ASK_ALL);
  // Clears the fields, so that the values checked below can come from the file alone.
  FilesMod().AutoSaveParam = AutoSaveParams();
  LoadAutoSaveParams();
  EXPECT_EQ(P().strDirectory, "\\x");
  EXPECT_EQ(P().strRawFilename, "take");
  EXPECT_EQ(P().lngRawTo, 44);
  EXPECT_EQ(P().lngFramesBefore, 7);
  EXPECT_TRUE(P().bolDisplayFrames);
  // An empty stored drive stays empty because the directory begins with a backslash; a missing key
  // would have given "C:".
  EXPECT_EQ(P().strDrive, "");
}

TEST_F(AutoSave, TheModuleAnswersTheServices) {
  // The module works on the same FilesMod() parameters that P() returns, so fields set here are
  // seen by its methods and the other way round.
  FilesModule files;
  P().giAutoSave = 1;
  EXPECT_EQ(files.AutoSaveMode(), 1);
  files.SaveAutoSaveParams();
  EXPECT_EQ(qv::platform::ReadProfileString(Ini(), "AutoSave_Params", "giAutoSave", "?"), "1");
  FilesMod().RawHeader.IrigBEnabled = true;
  EXPECT_TRUE(files.RawIrigB());
  // The trigger dialog's switch: the field, then its key alone.
  files.SetAutoSaveMode(0);
  // Changed in the field but not saved: the file must still hold the 0 of the full save above,
  // which proves that ASK_AUTOSAVE writes its own key alone.
  P().lngFramesBefore = 33;
  EXPECT_EQ(P().giAutoSave, 0);
  files.SaveAutoSaveParam(ASK_AUTOSAVE);
  EXPECT_EQ(qv::platform::ReadProfileString(Ini(), "AutoSave_Params", "giAutoSave", "?"), "0");
  EXPECT_EQ(qv::platform::ReadProfileString(Ini(), "AutoSave_Params", "frames before trigger", "?"), "0");
}

TEST_F(AutoSave, TheCommandLineFieldsAreNeverLoaded) {
  P().bolMultiAutoSave = true;
  P().bolStartRecordAfterPowerUp = true;
  // The file names one of the two fields with the opposite value and leaves the other out: neither
  // an entry nor a default for a missing key may reset them.
  WriteIni("bolMultiAutoSave=0\r\n");
  LoadAutoSaveParams();
  EXPECT_TRUE(P().bolMultiAutoSave);
  EXPECT_TRUE(P().bolStartRecordAfterPowerUp);
}

}  // namespace
