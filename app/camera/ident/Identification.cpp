/*
 * Turns a camera's version text and extended version text into a CamVersRecord with type,
 * versions, options, names and memory size. IdentifyCamera works in numbered steps whose order
 * matters: the model number gives a family, the capability word is read next, and both together
 * choose the type, on which the defaults and the memory size build. Later steps overwrite earlier
 * ones, so a start value stands only where no rule replaces it. GetCameraFamilyName is independent
 * of this and goes from a name to a type number.
 */
#include "ident/Identification.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "AppState.h"
#include "CamState.h"
#include "defaults/CameraDefaults.h"
#include "defaults/RegisterTables.h"
#include "forms/FormRegistry.h"
#include "forms/MessageBox.h"
#include "grabber/GrabberParams.h"
#include "ident/FeatureGates.h"
#include "neighbours/MainWindow.h"
#include "neighbours/Neighbours.h"
#include "state/ImageGeometry.h"
#include "vb/VbError.h"
#include "vb/VbNumbers.h"
#include "vb/VbText.h"

namespace CamControl {

namespace {

// The families that the model number of the extended text names.
enum class Family { kNone, kModel750, kModel753, kTachyra1, kHaldrix, kType7 };

// Characters `start` (1 = first) to start + length - 1; "" past the end.
std::string Mid(const std::string& text, size_t start, size_t length = std::string::npos) {
  if (start < 1 || start > text.size()) return {};
  return text.substr(start - 1, length);
}

std::string RTrim(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// A conversion error counts as 0, so an unreadable option digit switches no option on.
int32_t Digit(const std::string& text, size_t position) {
  try {
    return vb::CLng(vb::Val(Mid(text, position, 1)));
  } catch (const vb::VbError&) {
    return 0;
  }
}

double Number(const std::string& text, size_t start, size_t length) {
  try {
    return vb::Val(Mid(text, start, length));
  } catch (const vb::VbError&) {
    return 0;
  }
}

// The capability word of four hexadecimal characters; nothing when the text
// is not that.
std::optional<int32_t> CapabilityWord(const std::string& text) {
  if (text.empty() || text.size() > 4) return std::nullopt;
  int32_t value = 0;
  for (char c : text) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    value = value * 16 + (std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::toupper(c) - 'A' + 10);
  }
  return value;
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Compares only the leading characters of the model number. subKind is written for the listed "54"
// models alone; another "54" model keeps the caller's value, -1 in IdentifyCamera. The "750" and
// "753" families get their sub-kind later, in step 7.
Family FamilyOf(const std::string& model, int32_t& subKind) {
  if (StartsWith(model, "750")) return Family::kModel750;
  if (StartsWith(model, "54")) {
    const std::string m = model.substr(0, 4);
    if (m == "5424" || m == "5427" || m == "5429" || m == "5425") subKind = 0;
    if (m == "5434" || m == "5437" || m == "5432" || m == "5438" || m == "5430" || m == "5433") subKind = 1;
    if (m == "5439" || m == "5435") subKind = 2;
    return Family::kType7;
  }
  if (StartsWith(model, "753")) {
    const std::string m = model.substr(0, 4);
    if (m == "7539" || m == "7535") return Family::kTachyra1;
    if (m == "7536" || m == "7531") return Family::kHaldrix;
    return Family::kModel753;
  }
  return Family::kNone;
}

int16_t Flag(bool value) { return vb::ToVbBool(value); }

void SetGeometry(int32_t width, int32_t height, int32_t minHeight) {
  AccessImageWidth(GEOMETRY_PIXELS, width);
  AccessImageHeight(GEOMETRY_PIXELS, height);
  AccessMinImageSize(GEOMETRY_STEPS, 1, minHeight);
}

}  // namespace

// Fixed columns of the newer form: characters 9 to 12, 15 to 18 and 21 to 24, which is why step 2
// expects at least 24 characters. This form carries no fourth version, so 1.0 stands in for it.
void ParseVersionNumbers(const std::string& strVersion, CamVersRecord& vers) {
  vers.dblVersion4 = 1.0;
  vers.dblVersion1 = Number(strVersion, 9, 4);
  vers.dblVersion2 = Number(strVersion, 15, 4);
  vers.dblVersion3 = Number(strVersion, 21, 4);
}

// Returns 0 on every path; the outcome is in bolIdentified and CameraType. Pass Cam().CamVers as
// vers: the feature gate in step 9 and LoadRegisterDefaults in step 11 read that record and not
// the argument. strVersion can come back trimmed, and lngQuiet other than 0 suppresses the message
// about a short text.
int32_t IdentifyCamera(std::string& strVersion, const std::string& strExtVersion, CamVersRecord& vers,
                       int32_t lngQuiet) {
  auto& cam = Cam();

  // 1. Start values.
  cam.gMemoryAddressMode = 0;
  // CameraType and the version numbers are not reset here, so a text that sets neither leaves
  // those of the previous call in force.
  vers.bolIdentifyStart = vb::VB_TRUE;
  vers.bolIdentified = vers.bolLtVariant = vers.bolFirmwareLevelC = vb::VB_FALSE;
  vers.gaFrameSourceParams[0].colorMode = 0;
  vers.lngMemoryConfig = vers.lngTrailerControl = vers.lngControlMode = 0;
  vers.lngWriteBaseFrame = 1;
  // The frame positions are set only when still 0, so identifying again keeps the current ones.
  if (vers.lngWriteFrameAct == 0) vers.lngWriteFrameAct = 1;
  if (vers.lngRefFrame == 0) vers.lngRefFrame = 1;
  vers.lngMemorySize = 0x20000000;
  vers.strFirmware = "??????";
  vers.strCapabilities = "????";
  vers.strSerialNumber = "?????";
  vers.lngSubKind = -1;
  int32_t capability = 0;
  Family family = Family::kNone;
  int32_t extendedMemoryBits = 12;
  const std::string model = strExtVersion.substr(0, std::min<size_t>(4, strExtVersion.size()));

  // 2. A version text too short to be either form.
  if (strVersion.size() < 24 && lngQuiet == 0) {
    KGRAB::ShowMsgBox("wrong camera version string length, string = " + strVersion, KGRAB::vbOKOnly,
                      App().gstrMsgTitle);
  }

  // 3. No extended text: an unidentified type 2 camera.
  if (strExtVersion.size() < 16) {
    // Provisional: a 34-character version text can still bring a capability word in step 5, and
    // step 7 then picks another type from its bits.
    vers.CameraType = CAMTYPE_KESTRA2;
    SetGeometry(1280, 1024, 10);
    KGRAB::SetClockBase(50000);
    vers.bolOptionSB = vers.bolOptionSD = vers.bolStandby = vb::VB_FALSE;
  } else {
    // 4. The extended text: memory bits, options, family.
    const int32_t memoryDigit = Digit(strExtVersion, 12);
    // The bits count inverted: digit 0 gives 12, 1 gives 8, 2 gives 4 and 3 gives 0. Types from 4
    // on use the sum in step 9.
    extendedMemoryBits = ((memoryDigit & 1) == 0 ? 4 : 0) + ((memoryDigit & 2) == 0 ? 8 : 0);
    const int32_t options = Digit(strExtVersion, 11);
    vers.bolOptionSB = Flag((options & 1) != 0);
    vers.bolOptionSD = Flag((options & 2) != 0);
    vers.bolOptionPR = Flag((options & 4) != 0);
    family = FamilyOf(model, vers.lngSubKind);
    if (family != Family::kNone) {
      vers.strSerialNumber = Mid(strVersion, 2, 5);
      // The text has at least 16 characters in this branch, so size() - 4 cannot wrap.
      vers.strCapabilities = strExtVersion.substr(strExtVersion.size() - 4);
      vers.strFirmware = Mid(strVersion, 8);
      // An unreadable word becomes 0, which also lets a 34-character text go through step 5.
      capability = CapabilityWord(vers.strCapabilities).value_or(0);
      vers.bolIdentified = vb::VB_TRUE;
      ParseVersionNumbers(strVersion, vers);
    }
  }

  // 5. The old form: 34 characters, fields beside the markers.
  if (strVersion.size() == 34 && capability == 0) {
    vers.bolIdentified = vb::VB_TRUE;
    // The three markers prove the columns: each version number starts right behind its marker, at
    // 13, 19 and 25. The fourth, at 31, has no marker check of its own.
    if (Mid(strVersion, 11, 2) == "-B" && Mid(strVersion, 17, 2) == "-V" && Mid(strVersion, 23, 2) == "-F") {
      // The copy keeps the columns as checked, because strVersion, the caller's text, is trimmed a
      // few lines down.
      const std::string original = strVersion;
      vers.dblVersion1 = Number(original, 13, 4);
      vers.dblVersion2 = Number(original, 19, 4);
      vers.dblVersion3 = Number(original, 25, 4);
      vers.dblVersion4 = Number(original, 31, 4);
      // A missing or unreadable fourth version counts as 1.0, the same value ParseVersionNumbers
      // gives.
      if (vers.dblVersion4 == 0) vers.dblVersion4 = 1.0;
      strVersion = vb::Trim(strVersion);
      vers.bolMultiSequence = Flag(vers.dblVersion4 >= 1.77 && vers.bolMultiSequenceAllowed != 0);
      vers.bolGlintra = Flag(vers.dblVersion3 >= 2.65 && vers.bolGlintraAllowed != 0);
      vers.bolFirmwareLevelB = Flag(vers.dblVersion3 >= 2.65);
      vers.bolFirmwareLevelA = Flag(vers.dblVersion3 >= 2.67);
      // Read where the markers were checked, so that a blank in front of the
      // text shifts nothing; the firmware text loses its trailing blanks.
      vers.strSerialNumber = Mid(original, 2, 5);
      vers.strCapabilities = Mid(original, 7, 4);
      vers.strFirmware = RTrim(Mid(original, 12, 23));
    }
    // When the markers did not match, strCapabilities is unchanged from before, so the word stays
    // 0 and the default rules apply.
    capability = CapabilityWord(vers.strCapabilities).value_or(0);
  }

  // 6. Capability bits of every camera, and the default geometry.
  const int32_t colour = (capability & 0x0001) != 0 ? 1 : 0;
  vers.gaFrameSourceParams[0].colorMode = colour;
  // colorMode2 keeps the camera's own colour property for LoadRegisterDefaults, while step 10 may
  // clear colorMode for the raw menu.
  vers.gaFrameSourceParams[0].colorMode2 = colour;
  vers.lngMemoryConfig = (capability & 0x0010) != 0 ? 4 : 0;
  if ((capability & 0x0020) != 0) {
    vers.lngMemoryConfig += 8;
    vers.lngMemorySize = 0x8000000;
  } else {
    vers.lngMemorySize = 0x4000000;
  }
  // Bits 2 and 4 select a factor of 1 to 4: a capability of 0024 hex gives 8000000 hex times 3.
  // The largest product, 20000000 hex, still fits 32 bits. Step 9 replaces the result for types
  // from 4 on.
  vers.lngMemorySize *= ((capability & 6) / 2) + 1;
  vers.lngMemoryConfig |= 4;
  vers.bolOptionHG = Flag((capability & 0x0100) == 0);
  SetGeometry(1280, 1024, 10);
  std::string makerName = "Kestra2";
  std::string oemName = "Brevan";

  // 7. The family rules, in order.
  const bool familyBits = (capability & 0x0C80) != 0;
  // Bit 0040 hex means type 1 only when it stands without type bits and without a family; together
  // with 0800 hex it marks the LT variant of type 4 instead.
  if ((capability & 0x0040) != 0 && !familyBits && family == Family::kNone) {
    vers.CameraType = CAMTYPE_KESTRA1;
    makerName = "Kestra1";
    oemName = "Brevan ECO";
    SetGeometry(640, 512, 20);
    KGRAB::SetClockBase(1005);
    vers.bolMultiSequence = vers.bolGlintra = vb::VB_FALSE;
  }
  // The naming flag is set when its bit is clear. It decides in step 8 which of the two names is
  // shown, so each rule below fills both.
  vers.bolOemNaming = Flag((capability & 0x0200) == 0);
  vers.lngTypeGroup = 0;
  const bool multiSequenceBit = (capability & 0x1000) != 0;
  const bool glintraBit = (capability & 0x2000) != 0;
  // For these families the model number alone decides the type; the type bits of the capability
  // word are not consulted.
  if (family == Family::kModel750 || family == Family::kModel753 || family == Family::kTachyra1 ||
      family == Family::kHaldrix) {
    vers.CameraType = CAMTYPE_KESTRA6;
    makerName = oemName = "Vymar";
    switch (family) {
      case Family::kModel750:
        vers.lngSubKind = 0;
        makerName = oemName = (model == "7501" || model == "7506") ? "Tachyra 2" : "Vymar Kestra6";
        break;
      case Family::kModel753:
        vers.lngSubKind = 1;
        makerName = oemName = "Vymar brev1";
        break;
      case Family::kTachyra1:
        vers.lngSubKind = 2;
        makerName = oemName = "Tachyra 1";
        break;
      default:
        vers.lngSubKind = 1;
        makerName = oemName = "HALDRIX";
        break;
    }
    vers.lngTypeGroup = 1;
    KGRAB::SetClockBase(120000);
    vers.bolFirmwareLevelA = vers.bolFirmwareLevelB = vb::VB_TRUE;
    vers.bolMultiSequence = Flag(multiSequenceBit);
    vers.bolGlintra = Flag(glintraBit);
    cam.gMemoryAddressMode = 1;
    // Type 6 takes the LT mark from character 10 of the extended text, type 4 from a capability
    // bit.
    vers.bolLtVariant = Flag((Digit(strExtVersion, 10) & 1) != 0);
    if (vers.bolLtVariant != 0) {
      makerName += " LT";
      oemName += " LT";
      // These calls must follow the general ones above, whose geometry and clock base they
      // replace.
      SetGeometry(1008, 624, 2);
      KGRAB::SetClockBase(1021);
    }
    // The other families of type 6 keep the False from step 1, whatever their version.
    if (family == Family::kModel750) vers.bolFirmwareLevelC = Flag(vers.dblVersion3 >= 2.73);
  } else if (family == Family::kType7) {
    vers.CameraType = CAMTYPE_KESTRA7;
    makerName = oemName = "Vymar";
    if (vers.lngSubKind == 0)
      makerName = oemName = (model == "5429" || model == "5425") ? "Tachyra 5" : "Vymar Kestra7";
    if (vers.lngSubKind == 1) makerName = oemName = "Vymar brev2";
    if (vers.lngSubKind == 2) makerName = oemName = "Tachyra 4";
    vers.lngTypeGroup = 1;
    KGRAB::SetClockBase(1725000);
    vers.bolFirmwareLevelA = vers.bolFirmwareLevelB = vb::VB_TRUE;
    vers.bolMultiSequence = Flag(multiSequenceBit);
    vers.bolGlintra = Flag(glintraBit);
    cam.gMemoryAddressMode = 1;
    SetGeometry(1696, 1710, 2);
    // Type 7 sets a minimum at index 0 as well; SetGeometry writes only index 1, the minimum
    // height.
    AccessMinImageSize(GEOMETRY_STEPS, 0, 16);
    vers.bolFirmwareLevelC = Flag(vers.dblVersion3 >= 0.42);
  } else {
    // Bit 0080 hex is part of the mask but of no case, so a word that has it set falls to the
    // default.
    switch (capability & 0x0C80) {
      case 0x0400:
        vers.CameraType = CAMTYPE_KESTRA3;
        makerName = "Kestra3";
        oemName = "Brevan e2";
        SetGeometry(512, 512, 10);
        KGRAB::SetClockBase(150000);
        vers.bolFirmwareLevelA = vers.bolFirmwareLevelB = vb::VB_TRUE;
        vers.bolMultiSequence = Flag(multiSequenceBit);
        vers.bolGlintra = Flag(glintraBit);
        break;
      case 0x0800:
        vers.CameraType = CAMTYPE_KESTRA4;
        if (model == "7526" || model == "7521") {
          makerName = oemName = "Tachyra 3";
        } else {
          makerName = "Kestra4";
          oemName = "Tolvex";
        }
        vers.lngTypeGroup = 1;
        KGRAB::SetClockBase(120000);
        vers.bolFirmwareLevelA = vers.bolFirmwareLevelB = vb::VB_TRUE;
        vers.bolMultiSequence = Flag(multiSequenceBit);
        vers.bolGlintra = Flag(glintraBit);
        // The higher limit is tested first: version 2.10 gives mode 1, 1.80 gives mode 2, and
        // anything below 1.75 keeps the 0 from step 1.
        if (vers.dblVersion3 >= 2.02) {
          cam.gMemoryAddressMode = 1;
        } else if (vers.dblVersion3 >= 1.75) {
          cam.gMemoryAddressMode = 2;
        }
        if ((capability & 0x0040) != 0) {
          vers.bolLtVariant = vb::VB_TRUE;
          makerName += " LT";
          oemName += " LT";
          SetGeometry(1024, 768, 20);
          KGRAB::SetClockBase(1004);
        }
        vers.bolFirmwareLevelC = Flag(vers.dblVersion3 >= 2.66);
        break;
      case 0x0C00:
        cam.gMemoryAddressMode = 1;
        vers.CameraType = CAMTYPE_KESTRA5;
        makerName = "Kestra5";
        oemName = "Tolvex VLS";
        SetGeometry(512, 512, 10);
        vers.lngTypeGroup = 1;
        KGRAB::SetClockBase(300000);
        vers.bolFirmwareLevelA = vers.bolFirmwareLevelB = vb::VB_TRUE;
        vers.bolMultiSequence = Flag(multiSequenceBit);
        vers.bolGlintra = Flag(glintraBit);
        vers.bolFirmwareLevelC = Flag(vers.dblVersion3 >= 1.64);
        break;
      default:
        break;  // the type stays as set before
    }
  }
  // A camera that no rule typed and that had no type before is taken as
  // type 2: type 0 has no command set.
  if (vers.CameraType == 0) vers.CameraType = CAMTYPE_KESTRA2;
  // Type 6 firmware from 2.67 on has a trigger edge of its own beside the
  // sync-in edge.
  vers.bolSeparateTriggerEdge = Flag(vers.CameraType == CAMTYPE_KESTRA6 && vers.dblVersion3 >= 2.67);

  // 8. Names and feature words.
  if (vers.bolOemNaming == 0) {
    // Sub-kind 2 is titled with its bare name, the others get the prefix.
    cam.gstrCameraTitle = vers.lngSubKind == 2 ? makerName : "Corvanta " + makerName;
    vers.strCameraTypeName = makerName;
  } else {
    cam.gstrCameraTitle = "Zeltrin " + oemName;
    vers.strCameraTypeName = oemName;
  }
  // Where the feature is allowed, the capability bit replaces what steps 5 and 7 decided. This
  // matters for types 1 and 2, as the rules of the other types already use the bit.
  if (vers.bolMultiSequenceAllowed != 0) vers.bolMultiSequence = Flag(multiSequenceBit);
  if (vers.bolGlintraAllowed != 0) vers.bolGlintra = Flag(glintraBit);
  // All four versions must match exactly; this one combination has both features, when allowed,
  // without needing their capability bits.
  if (vers.CameraType == CAMTYPE_KESTRA2 && vers.dblVersion1 == 1.21 && vers.dblVersion4 == 1.78 &&
      vers.dblVersion3 == 2.7 && vers.dblVersion2 == 1.89) {
    if (vers.bolMultiSequenceAllowed != 0) vers.bolMultiSequence = vb::VB_TRUE;
    if (vers.bolGlintraAllowed != 0) vers.bolGlintra = vb::VB_TRUE;
  }
  vers.bolOptionIG = Flag((capability & 0x4000) != 0);
  vers.bolLastFrameFlag = Flag(vers.bolMultiSequence != 0 || vers.lngTypeGroup == 1);
  // Types 1 and 2 are never in type group 1, so for them the flag comes from multi-sequence alone,
  // and an older second version withdraws it.
  if ((vers.CameraType == CAMTYPE_KESTRA1 || vers.CameraType == CAMTYPE_KESTRA2) && vers.dblVersion2 < 1.89) {
    vers.bolLastFrameFlag = vb::VB_FALSE;
  }

  // 9. Defaults of the type, and the memory.
  SetDefaultCamPar(static_cast<int16_t>(vers.CameraType));
  if (vers.CameraType < CAMTYPE_KESTRA4) {
    // One byte per pixel: the size in bytes is the size in pixels, which the
    // reference sizes are compared with. The memory requests count the
    // memory in address units of gPixelsPerMemUnit pixels, as they count
    // the frames.
    constexpr int32_t kBitsPerPixel = 8;
    const int32_t pixels = vers.lngMemorySize / kBitsPerPixel * 8;
    // Exactly the 256M reference adds 32, the 128M reference adds nothing, and any other size adds
    // 64.
    if (pixels == cam.gMemUnits256M) {
      vers.lngMemoryConfig |= 32;
    } else if (pixels != cam.gMemUnits128M) {
      vers.lngMemoryConfig |= 64;
    }
    // Divided only after the comparisons, which need the size in pixels.
    vers.lngMemorySize = pixels / cam.gPixelsPerMemUnit;
  } else {
    // Types from 4 on drop the size and the configuration of step 6 and start again from the
    // reference size and the memory digit. With bits 12 and a capability value of 4, the size is
    // four times the reference and the configuration is 12 + 64 = 76.
    vers.lngMemorySize = cam.gMemUnits256M;
    vers.lngMemoryConfig = extendedMemoryBits;
    switch (capability & 6) {
      case 2:
        vers.lngMemorySize *= 2;
        vers.lngMemoryConfig += 32;
        break;
      case 4:
        vers.lngMemorySize *= 4;
        vers.lngMemoryConfig += 64;
        break;
      case 6:
        vers.lngMemorySize *= 8;
        vers.lngMemoryConfig += 96;
        break;
      default:
        break;
    }
  }
  vers.bolFeature7 = HasFirmwareFeature7();

  // 10. Menus of the main window and the analog-conversion dialog.
  if (vers.gaFrameSourceParams[0].colorMode == 1 && Main().RawMenuChecked()) vers.gaFrameSourceParams[0].colorMode = 0;
  if (vers.lngSubKind == 1 || vers.lngSubKind == 2) {
    Main().SetADConversionMenuVisible(false);
    // Hiding the menu item does not close a dialog that is already open, so a loaded one is
    // unloaded here.
    if (Form* dialog = Forms().Find("frmADConvParams"); dialog != nullptr && dialog->IsLoaded()) dialog->Unload();
  } else {
    Main().SetADConversionMenuVisible(true);
  }

  // 11. The register table of an identified camera.
  if (vers.bolIdentified != 0) LoadRegisterDefaults();
  return 0;
}

// Tries the most specific spellings first and stops at the first hit. Every path sets lngKind, and
// a name that nothing matches gives type 6 with kind 0. The first two searches ignore case, the
// later ones do not.
int16_t GetCameraFamilyName(const std::string& strName, int32_t& lngKind) {
  auto lower = [](std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
  };
  const std::string name = lower(strName);
  // Lower-casing changes no positions, so an index found in name is valid in strName; -1 means no
  // digit there.
  auto digitAfter = [&strName](size_t position) -> int {
    return position < strName.size() && std::isdigit(static_cast<unsigned char>(strName[position]))
               ? strName[position] - '0'
               : -1;
  };
  if (size_t at = name.find("kestra"); at != std::string::npos) {
    lngKind = 0;
    const int digit = digitAfter(at + 6);
    // Digits 1 to 5 and 7 are the type itself; any other digit, or none, gives 6.
    return static_cast<int16_t>((digit >= 1 && digit <= 5) || digit == 7 ? digit : 6);
  }
  // The edition stem counts only with its digit: "Brevan" is a brand name.
  for (size_t at = name.find("brev"); at != std::string::npos; at = name.find("brev", at + 1)) {
    const int digit = digitAfter(at + 4);
    if (digit < 0) continue;
    lngKind = 1;
    // Digit 2 means type 7, every other digit type 6.
    return static_cast<int16_t>(digit == 2 ? 7 : 6);
  }
  if (size_t at = strName.find("Tachyra"); at != std::string::npos) {
    struct Edition {
      const char* suffix;
      int16_t type;
      int32_t kind;
    } editions[] = {{" 1", 6, 1}, {" 2", 6, 0}, {" 4", 7, 1}, {" 5", 7, 0}};
    for (const auto& e : editions) {
      // The search starts at the brand name, so a number in front of it is not taken for the
      // edition.
      if (strName.find(e.suffix, at) != std::string::npos) {
        lngKind = e.kind;
        return e.type;
      }
    }
    lngKind = 0;
    return 6;
  }
  lngKind = 0;
  struct Brand {
    const char* name;
    int16_t type;
  } brands[] = {{"Brevan ECO", 1}, {"Brevan e2", 3}, {"Brevan", 2}, {"Tolvex VLS", 5}, {"Tolvex", 4}};
  // A match anywhere counts, so the longer names must precede their own short forms; in the
  // opposite order types 1, 3 and 5 would never be found.
  for (const auto& b : brands) {
    if (strName.find(b.name) != std::string::npos) return b.type;
  }
  return 6;
}

}  // namespace CamControl
