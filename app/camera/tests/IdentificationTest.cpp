// Identification from the version texts, the version numbers of the newer
// form and the camera type of a camera name.

#include <gtest/gtest.h>

#include "AppState.h"
#include "CamState.h"
#include "defaults/RegisterTables.h"
#include "ident/Identification.h"
#include "state/ImageGeometry.h"
#include "testing/CamFixture.h"
#include "testing/FakeForm.h"

using namespace CamControl;

namespace {

// An old-form version text: 34 characters, fields beside "-B", "-V", "-F".
std::string OldForm(const std::string& capabilities, const std::string& v1 = "1.21", const std::string& v2 = "1.89",
                    const std::string& v3 = "2.70", const std::string& v4 = "1.78") {
  // 6 + 4 characters, then three fields of 2 + 4 and the last of 2 + 4 make 34. Each argument must
  // be exactly four characters long, padded with a blank if need be ("2.7 "), or the text no
  // longer has the old form's length.
  return "V12345" + capabilities + "-B" + v1 + "-V" + v2 + "-F" + v3 + "--" + v4;
}

// Runs IdentifyCamera on the shared camera record and reads the outcome back from that record, the
// application state and the geometry functions. Since a former camera's type can survive an
// identification, tests that loop over models call ResetCamState before each row.
class Identification : public CamFixture {
 protected:
  void SetUp() override {
    CamFixture::SetUp();
    // These two switches permit the features; with them at 0 the identification reports the
    // features as absent whatever the version text says.
    Cam().CamVers.bolMultiSequenceAllowed = -1;
    Cam().CamVers.bolGlintraAllowed = -1;
  }
  // The version text is copied to a member because IdentifyCamera trims it in place, and a test
  // can then look at the trimmed text. Quiet is the default, so a text of the wrong length brings
  // up no box unless a test passes 0.
  int32_t Identify(std::string version, const std::string& extended, int32_t quiet = 1) {
    lastVersion = version;
    return IdentifyCamera(lastVersion, extended, Cam().CamVers, quiet);
  }
  int32_t Width() { return AccessImageWidth(GEOMETRY_PIXELS, 0); }
  int32_t Height() { return AccessImageHeight(GEOMETRY_PIXELS, 0); }
  int32_t MinHeight() { return AccessMinImageSize(GEOMETRY_STEPS, 1, 0); }
  // Fetched anew at each use, so no test holds a reference to the record across ResetCamState.
  CamVersRecord& Vers() { return Cam().CamVers; }

  // What identification sets for a model: geometry, maximum frame rate and
  // the names.
  struct Model {
    // Rows fill this struct by position. The four numbers share one type, so a swapped pair would
    // compile and show up only as a failed comparison.
    int32_t width, height, minHeight, clockBase;
    const char* typeName;
    const char* title;
  };
  // Uses EXPECT throughout, so one wrong row reports all its differences. Callers set SCOPED_TRACE
  // first, since the failures otherwise name only these lines and not the row.
  void ExpectModel(const Model& m) {
    EXPECT_EQ(Width(), m.width);
    EXPECT_EQ(Height(), m.height);
    EXPECT_EQ(MinHeight(), m.minHeight);
    EXPECT_EQ(App().glngClockBase, m.clockBase);
    EXPECT_EQ(Vers().strCameraTypeName, m.typeName);
    EXPECT_EQ(Cam().gstrCameraTitle, m.title);
  }

  std::string lastVersion;
};

TEST_F(Identification, TwoEmptyTextsGiveAnUnidentifiedType2Camera) {
  // A type left by an earlier camera, which two empty texts must replace by 2. An extended text
  // that no rule matches keeps the earlier type instead, as a later test shows.
  Vers().CameraType = 5;
  EXPECT_EQ(Identify("", ""), 0);
  EXPECT_EQ(Vers().CameraType, 2);
  EXPECT_EQ(Width(), 1280);
  EXPECT_EQ(Height(), 1024);
  EXPECT_EQ(MinHeight(), 10);
  EXPECT_EQ(App().glngClockBase, 50000);
  EXPECT_EQ(Vers().strCameraTypeName, "Brevan");
  EXPECT_EQ(Cam().gstrCameraTitle, "Zeltrin Brevan");
  // The placeholders show that no field was read from the text.
  EXPECT_EQ(Vers().strSerialNumber, "?????");
  EXPECT_EQ(Vers().strCapabilities, "????");
  EXPECT_EQ(Vers().strFirmware, "??????");
  EXPECT_EQ(Vers().bolIdentified, 0);
  EXPECT_EQ(Vers().lngSubKind, -1);
  EXPECT_EQ(Vers().lngWriteBaseFrame, 1);
  EXPECT_EQ(Vers().lngRefFrame, 1);
  EXPECT_EQ(Vers().lngMemorySize, 67108864 / 8);  // 64 MiB in units of 8 pixels
  EXPECT_EQ(Vers().lngMemoryConfig, 4 | 64);      // 64 MiB is neither reference
}

TEST_F(Identification, AShortVersionTextIsShownUnlessQuiet) {
  // Announced before the calls, with a count of 1 for both together: the first call shows the box,
  // the quiet second one must not.
  ExpectBox("wrong camera version string length, string = V1.0", 1);
  Identify("V1.0", "", 0);
  Identify("V1.0", "", 1);  // no second box
}

// The word is hexadecimal. In these rows 0x0400 alone gives type 3, 0x0800 alone type 4 and both
// together type 5. With neither, 0x0040 makes type 1 and its absence type 2. Bit 0x0200 changes
// the maker's name: 0840 is a Zeltrin, 0A40 a Corvanta.
TEST_F(Identification, OldFormFamiliesByTheCapabilityWord) {
  struct Case {
    const char* capabilities;
    int32_t type;
    int32_t width, height, minHeight, clockBase;
    const char* typeName;
    const char* title;
  } cases[] = {
      {"0440", 3, 512, 512, 10, 150000, "Brevan e2", "Zeltrin Brevan e2"},
      {"0840", 4, 1024, 768, 20, 1004, "Tolvex LT", "Zeltrin Tolvex LT"},
      {"0A40", 4, 1024, 768, 20, 1004, "Kestra4 LT", "Corvanta Kestra4 LT"},
      {"0800", 4, 1280, 1024, 10, 120000, "Tolvex", "Zeltrin Tolvex"},
      {"0C00", 5, 512, 512, 8, 300000, "Tolvex VLS", "Zeltrin Tolvex VLS"},
      {"0040", 1, 640, 512, 20, 1005, "Brevan ECO", "Zeltrin Brevan ECO"},
      {"0240", 1, 640, 512, 20, 1005, "Kestra1", "Corvanta Kestra1"},
      {"0000", 2, 1280, 1024, 10, 50000, "Brevan", "Zeltrin Brevan"},
      {"00C0", 2, 1280, 1024, 10, 50000, "Brevan", "Zeltrin Brevan"},  // bit 0x80: no family
  };
  for (const auto& c : cases) {
    // Without the reset, a row that no rule types could pass on the type of the row before it.
    ResetCamState();
    Identify(OldForm(c.capabilities), "");
    SCOPED_TRACE(c.capabilities);
    EXPECT_EQ(Vers().CameraType, c.type);
    ExpectModel({c.width, c.height, c.minHeight, c.clockBase, c.typeName, c.title});
    EXPECT_EQ(Vers().bolIdentified, -1);
    EXPECT_EQ(Vers().strSerialNumber, "12345");
    EXPECT_EQ(Vers().strCapabilities, c.capabilities);
    // The firmware text is all that follows the capability word, less its leading hyphen; the
    // double hyphen before the fourth number stays.
    EXPECT_EQ(Vers().strFirmware, "B1.21-V1.89-F2.70--1.78");
    EXPECT_DOUBLE_EQ(Vers().dblVersion1, 1.21);
    EXPECT_DOUBLE_EQ(Vers().dblVersion4, 1.78);
  }
}

// The address mode does not rise with the version: 0 below 1.75, 2 from 1.75 to 2.01, then 1 from
// 2.02. The rows at 1.74/1.75 and 2.01/2.02 hold both borders.
TEST_F(Identification, Type4AddressModeAndFirmwareLevelsByVersion) {
  struct Case {
    const char* v3;
    int32_t addressMode;
    int16_t levelC;
  } cases[] = {{"1.74", 0, 0}, {"1.75", 2, 0}, {"2.01", 2, 0}, {"2.02", 1, 0}, {"2.66", 1, -1}};
  for (const auto& c : cases) {
    ResetCamState();
    Identify(OldForm("0800", "1.00", "1.00", c.v3), "");
    EXPECT_EQ(Cam().gMemoryAddressMode, c.addressMode) << c.v3;
    EXPECT_EQ(Vers().bolFirmwareLevelC, c.levelC) << c.v3;
    EXPECT_EQ(Vers().lngTypeGroup, 1);
  }
}

// The first four digits pick the model: 54xx is type 7 and 75xx type 6. A number without a name of
// its own, such as 5499, keeps its family's type and size but gets sub-kind -1. The last four
// digits steer the title: 3000 puts Zeltrin in front, while 0200 gives Corvanta for 5425 and no
// maker for 5439 and 7539.
TEST_F(Identification, NewerFormFamiliesByTheModelNumber) {
  struct Case {
    const char* extended;
    int32_t type, subKind;
    int32_t width, height, minHeight, clockBase;
    const char* typeName;
    const char* title;
  } cases[] = {
      {"5439000000730200", 7, 2, 1696, 1710, 2, 1725000, "Tachyra 4", "Tachyra 4"},
      {"5439000000733000", 7, 2, 1696, 1710, 2, 1725000, "Tachyra 4", "Zeltrin Tachyra 4"},
      {"5424000000733000", 7, 0, 1696, 1710, 2, 1725000, "Vymar Kestra7", "Zeltrin Vymar Kestra7"},
      {"5425000000730200", 7, 0, 1696, 1710, 2, 1725000, "Tachyra 5", "Corvanta Tachyra 5"},
      {"5434000000733000", 7, 1, 1696, 1710, 2, 1725000, "Vymar brev2", "Zeltrin Vymar brev2"},
      {"5499000000733000", 7, -1, 1696, 1710, 2, 1725000, "Vymar", "Zeltrin Vymar"},
      {"7501000001733000", 6, 0, 1008, 624, 2, 1021, "Tachyra 2 LT", "Zeltrin Tachyra 2 LT"},
      {"7500000000733000", 6, 0, 1280, 1024, 2, 120000, "Vymar Kestra6", "Zeltrin Vymar Kestra6"},
      {"7530000000733000", 6, 1, 1280, 1024, 2, 120000, "Vymar brev1", "Zeltrin Vymar brev1"},
      {"7539000000730200", 6, 2, 1280, 1024, 2, 120000, "Tachyra 1", "Tachyra 1"},
      {"7536000000733000", 6, 1, 1280, 1024, 2, 120000, "HALDRIX", "Zeltrin HALDRIX"},
  };
  for (const auto& c : cases) {
    ResetCamState();
    Identify("V12345-B1.00-V4.70-F3.10", c.extended);
    SCOPED_TRACE(c.extended);
    EXPECT_EQ(Vers().CameraType, c.type);
    EXPECT_EQ(Vers().lngSubKind, c.subKind);
    ExpectModel({c.width, c.height, c.minHeight, c.clockBase, c.typeName, c.title});
    EXPECT_EQ(Vers().lngTypeGroup, 1);
    EXPECT_EQ(Cam().gMemoryAddressMode, 1);
    EXPECT_EQ(Vers().bolIdentified, -1);
    EXPECT_EQ(Vers().strSerialNumber, "12345");
    EXPECT_EQ(Vers().strFirmware, "B1.00-V4.70-F3.10");
    EXPECT_DOUBLE_EQ(Vers().dblVersion1, 1.00);
    EXPECT_DOUBLE_EQ(Vers().dblVersion2, 4.70);
    EXPECT_DOUBLE_EQ(Vers().dblVersion3, 3.10);
    // The newer form has no fourth number, so the version gets the fixed value 1.0.
    EXPECT_DOUBLE_EQ(Vers().dblVersion4, 1.0);
  }
}

// Holds the border between 2.66 and 2.67 for type 6, and shows that a higher version does not help
// type 7 or a camera without an extended text. The flag is set before each call, so a 0 proves
// that identification clears it.
TEST_F(Identification, OnlyType6FromFirmware267HasASeparateTriggerEdge) {
  struct {
    const char* version;
    const char* extended;
    int16_t separate;
  } cases[] = {{"V12345-B1.00-V4.70-F2.67", "7500000000733000", -1},
               {"V12345-B1.00-V4.70-F2.66", "7500000000733000", 0},
               {"V12345-B1.00-V4.70-F3.10", "5424000000733000", 0},
               {"V12345-B1.00-V4.70-F3.10", "", 0}};
  for (const auto& c : cases) {
    ResetCamState();
    Vers().bolSeparateTriggerEdge = -1;  // from a camera before
    Identify(c.version, c.extended);
    EXPECT_EQ(Vers().bolSeparateTriggerEdge, c.separate) << c.version << " " << c.extended;
  }
}

// In these rows the eleventh digit goes with the options: 7 sets all three, 2 only SD, 5 the other
// two. The twelfth goes with the memory configuration: 0 gives 12, 1 gives 8, 2 gives 4 and 3
// gives 0. In the last digit, 2 adds 32 and 6 adds 96.
TEST_F(Identification, TheExtendedTextsOptionsAndMemoryDigits) {
  struct Case {
    const char* extended;
    int16_t sb, sd, pr;
    int32_t memoryConfig;
  } cases[] = {{"5424000000733000", -1, -1, -1, 0},    {"5424000000000000", 0, 0, 0, 12},
               {"5424000000212000", 0, -1, 0, 8},      {"5424000000522000", -1, 0, -1, 4},
               {"5424000000000002", 0, 0, 0, 12 + 32}, {"5424000000000006", 0, 0, 0, 12 + 96}};
  for (const auto& c : cases) {
    ResetCamState();
    Identify("V12345-B1.00-V4.70-F3.10", c.extended);
    SCOPED_TRACE(c.extended);
    EXPECT_EQ(Vers().bolOptionSB, c.sb);
    EXPECT_EQ(Vers().bolOptionSD, c.sd);
    EXPECT_EQ(Vers().bolOptionPR, c.pr);
    EXPECT_EQ(Vers().lngMemoryConfig, c.memoryConfig);
  }
}

TEST_F(Identification, TheAnalogConversionMenuAndDialogFollowTheEdition) {
  FakeForm dialog("frmADConvParams", true);
  // Model 5439 hides the menu entry and unloads the dialog.
  Identify("V12345-B1.00-V4.70-F3.10", "5439000000730200");
  EXPECT_EQ(dialog.calls, std::vector<std::string>{"Unload"});
  Identify("V12345-B1.00-V4.70-F3.10", "5424000000730200");
  // Still the one call from before: model 5424 shows the menu entry again but leaves the dialog
  // alone.
  EXPECT_EQ(dialog.calls, std::vector<std::string>{"Unload"});
  EXPECT_EQ(neighbours->log.calls,
            (std::vector<std::string>{"mnuADConversion.Visible(False)", "mnuADConversion.Visible(True)"}));
}

// The features hang on the version numbers here, as the capability word 0000 has no option bit
// set. The second number must be 1.89; the last step changes it alone, to 1.88, and loses them.
TEST_F(Identification, TheSpecialType2FirmwareHasMultiSequenceAndImageTriggerWhenAllowed) {
  Identify(OldForm("0000", "1.21", "1.89", "2.7 ", "1.78"), "");
  EXPECT_EQ(Vers().CameraType, 2);
  EXPECT_EQ(Vers().bolMultiSequence, -1);
  EXPECT_EQ(Vers().bolGlintra, -1);
  EXPECT_EQ(Vers().bolLastFrameFlag, -1);
  Vers().bolMultiSequenceAllowed = 0;
  Vers().bolGlintraAllowed = 0;
  Identify(OldForm("0000", "1.21", "1.89", "2.7 ", "1.78"), "");
  EXPECT_EQ(Vers().bolMultiSequence, 0);  // from the text, the switch forbids it
  EXPECT_EQ(Vers().bolGlintra, 0);
  // Permitted again, so that the 0 below is due to version 1.88 and not to the switch.
  Vers().bolMultiSequenceAllowed = -1;
  Identify(OldForm("0000", "1.21", "1.88", "2.7 ", "1.78"), "");
  EXPECT_EQ(Vers().bolMultiSequence, 0);
  EXPECT_EQ(Vers().bolLastFrameFlag, 0);  // type 2 below 1.89
}

TEST_F(Identification, TheMemoryOfTypes4To7IsCountedInUnitsOfThe256MiBReference) {
  Identify(OldForm("0826"), "");
  EXPECT_EQ(Vers().CameraType, 4);
  EXPECT_EQ(Cam().gMemUnits256M, 134217728);
  // 0826 stands for eight references, 1073741824 units, which still fits an int32_t; 0824 below
  // gives four.
  EXPECT_EQ(Vers().lngMemorySize, 8 * 134217728);
  EXPECT_EQ(Vers().lngMemoryConfig, 12 + 96);
  Identify(OldForm("0824"), "");
  EXPECT_EQ(Vers().lngMemorySize, 4 * 134217728);
  EXPECT_EQ(Vers().lngMemoryConfig, 12 + 64);
}

// The size in bytes (one byte per pixel) is compared with the references;
// the memory requests get it in address units of 8 pixels.
TEST_F(Identification, TheMemoryOfTypes1To3IsComparedWithTheReferences) {
  // The sizes are in bytes before the division by 8. Bit 0x20 raises 64 MiB to 128 MiB; a last
  // digit of 2 then doubles that and 6 makes it four times as large. In the configuration, 128 MiB
  // adds neither 32 nor 64, 256 MiB adds 32, and any other size here adds 64, whether smaller or
  // larger.
  struct Case {
    const char* capabilities;
    int32_t size;
    int32_t config;
  } cases[] = {{"0420", 134217728 / 8, 4 | 8},
               {"0422", 268435456 / 8, (4 | 8) | 32},
               {"0400", 67108864 / 8, 4 | 64},
               {"0410", 67108864 / 8, 4 | 64},
               {"0426", 536870912 / 8, (4 | 8) | 64}};
  for (const auto& c : cases) {
    ResetCamState();
    Identify(OldForm(c.capabilities), "");
    EXPECT_EQ(Vers().lngMemorySize, c.size) << c.capabilities;
    EXPECT_EQ(Vers().lngMemoryConfig, c.config) << c.capabilities;
  }
}

TEST_F(Identification, ABlankInFrontOfAnOldFormTextShiftsNoField) {
  // The blank replaces the leading V, so the text still has 34 characters when it arrives and 33
  // once trimmed. Fields counted from the start of the trimmed text would all be off by one.
  std::string version = " " + OldForm("0840").substr(1);
  ASSERT_EQ(version.size(), 34u);
  Identify(version, "");
  EXPECT_EQ(Vers().strSerialNumber, "12345");
  EXPECT_EQ(Vers().strCapabilities, "0840");
  EXPECT_EQ(Vers().strFirmware, "B1.21-V1.89-F2.70--1.78");
  EXPECT_EQ(Vers().CameraType, 4);
  EXPECT_EQ(lastVersion, version.substr(1));  // trimmed in place
  // Trailing blanks are still trimmed off the firmware text.
  Identify(OldForm("0840", "1.21", "1.89", "2.70", "1.7 "), "");
  EXPECT_EQ(Vers().strFirmware, "B1.21-V1.89-F2.70--1.7");
  EXPECT_DOUBLE_EQ(Vers().dblVersion4, 1.7);
}

// The length alone decides bolIdentified. No field is found, so the capability word stays at its
// placeholder and the type falls back to 2.
TEST_F(Identification, A34CharacterTextWithoutMarkersStillCountsAsIdentified) {
  Identify(std::string(34, 'x'), "");
  EXPECT_EQ(Vers().bolIdentified, -1);
  EXPECT_EQ(Vers().strCapabilities, "????");
  EXPECT_EQ(Vers().CameraType, 2);
}

TEST_F(Identification, ACameraNoRuleTypesBecomesType2UnlessItHadATypeBefore) {
  Identify("", "9999000000000000");
  EXPECT_EQ(Vers().CameraType, 2);
  // The same text as before, now with a type already in the record: it is kept, where the fresh
  // record got 2.
  Vers().CameraType = 5;
  Identify("", "9999000000000000");
  EXPECT_EQ(Vers().CameraType, 5);
}

TEST_F(Identification, ColourCamerasAndTheRawMenu) {
  Identify(OldForm("0801"), "");
  EXPECT_EQ(Vers().gaFrameSourceParams[0].colorMode, 1);
  // Must be set before the second call, because the menu state is read during identification. The
  // colour mode then moves from colorMode to colorMode2.
  neighbours->main.rawMenuChecked = true;
  Identify(OldForm("0801"), "");
  EXPECT_EQ(Vers().gaFrameSourceParams[0].colorMode, 0);
  EXPECT_EQ(Vers().gaFrameSourceParams[0].colorMode2, 1);
  EXPECT_EQ(SetRegisterTable(1, 1, 0), 131);  // the colour row of type 4
}

TEST_F(Identification, OptionBitsOfTheCapabilityWord) {
  // 0x7800 is the type 4 bit 0x0800 plus the three bits above it, which switch on all four options
  // checked here.
  Identify(OldForm("7800"), "");
  EXPECT_EQ(Vers().bolMultiSequence, -1);
  EXPECT_EQ(Vers().bolGlintra, -1);
  EXPECT_EQ(Vers().bolOptionIG, -1);
  EXPECT_EQ(Vers().bolOptionHG, -1);
  // No reset in between, so the zeros show that options of the camera before are cleared and not
  // just left unset.
  Identify(OldForm("0900"), "");
  EXPECT_EQ(Vers().bolMultiSequence, 0);
  EXPECT_EQ(Vers().bolOptionIG, 0);
  EXPECT_EQ(Vers().bolOptionHG, 0);
  EXPECT_EQ(Vers().bolLastFrameFlag, -1);  // type group 1
}

TEST_F(Identification, VersionNumbersOfTheNewerForm) {
  CamVersRecord vers;
  // Each number is read as far as it goes: 4.5x gives 4.5, and the blanks before the 7 are
  // skipped.
  ParseVersionNumbers("V12345-B1.23-V4.5x-F  7", vers);
  EXPECT_DOUBLE_EQ(vers.dblVersion1, 1.23);
  EXPECT_DOUBLE_EQ(vers.dblVersion2, 4.5);
  EXPECT_DOUBLE_EQ(vers.dblVersion3, 7);
  EXPECT_DOUBLE_EQ(vers.dblVersion4, 1.0);
  // Uses the same record again, so the 0 must overwrite the 1.23 read before.
  ParseVersionNumbers("short", vers);
  EXPECT_DOUBLE_EQ(vers.dblVersion1, 0);
}

// The more specific part of a name wins: Tolvex VLS is 5 but Tolvex 4, and Brevan brev2 is 7
// although Brevan alone is 2. Kestra and brev match in either case, but "tachyra 4" in small
// letters falls through to the default of type 6, kind 0, as an unknown name does. The kind is not
// lngSubKind: Tachyra 4 has kind 1 here and sub-kind 2 when identified.
TEST_F(Identification, CameraTypesOfCameraNames) {
  struct Case {
    const char* name;
    int16_t type;
    int32_t kind;
  } cases[] = {{"Tolvex VLS", 5, 0},        {"Tolvex", 4, 0},    {"KESTRA3", 3, 0},       {"Corvanta Kestra7", 7, 0},
               {"Kestra6x", 6, 0},          {"Kestra", 6, 0},    {"Vymar brev2", 7, 1},   {"Vymar BREV1", 6, 1},
               {"Brevan brev2", 7, 1},      {"Tachyra 4", 7, 1}, {"Tachyra 5", 7, 0},     {"Tachyra 1", 6, 1},
               {"Tachyra 2 LT", 6, 0},      {"Tachyra 3", 6, 0}, {"tachyra 4", 6, 0},     {"Brevan ECO", 1, 0},
               {"Zeltrin Brevan e2", 3, 0}, {"Brevan", 2, 0},    {"unknown camera", 6, 0}};
  for (const auto& c : cases) {
    // Starts at a value no row expects, so a call that left the kind unset would fail.
    int32_t kind = -1;
    EXPECT_EQ(GetCameraFamilyName(c.name, kind), c.type) << c.name;
    EXPECT_EQ(kind, c.kind) << c.name;
  }
}

}  // namespace
