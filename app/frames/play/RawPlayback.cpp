#include "play/RawPlayback.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <utility>
#include <vector>

#include "AppState.h"
#include "CamState.h"
#include "Environment.h"
#include "FilesState.h"
#include "channel/WaitService.h"
#include "display/DisplayHelpers.h"
#include "forms/MessageBox.h"
#include "ident/CameraHelpers.h"
#include "log/LogEntry.h"
#include "neighbours/FrameReadout.h"
#include "neighbours/MainWindow.h"
#include "neighbours/Neighbours.h"
#include "neighbours/PictureView.h"
#include "neighbours/RecordingFiles.h"
#include "readout/FrameInformation.h"
#include "readout/FramesState.h"
#include "readout/GrabberAccess.h"
#include "readout/ReadAndShowFrame.h"
#include "rec/RecStreamClass.h"
#include "rec/RecordFile.h"
#include "requests/SkipOnFault.h"
#include "save/AutoSave.h"
#include "save/FileInfo.h"
#include "save/FileLog.h"
#include "save/PathHelpers.h"
#include "save/SequenceHeader.h"
#include "vb/VbError.h"
#include "vb/VbNumbers.h"
#include "vb/VbText.h"

namespace RawPlayback {

namespace {

constexpr int32_t kNoFile = -20;
constexpr int32_t kNoName = -21;
constexpr int32_t kNoGeometry = -22;
constexpr int32_t kEmptyFile = -31;
constexpr int64_t kMaxSide = 32767;
constexpr int16_t kItemShowIif = 4;

bool IsRecSource() { return Cam().CamVers.gFrameSource == FRAME_SOURCE_RAW_FILE; }

bool EndsWithRec(const std::string& name) {
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
  return tail == ".rec";
}

// Runs a step; a run-time error is logged through the file trace with its
// number and description, and the procedure goes on.
template <typename Step>
void Logged(const char* prefix, Step&& step) {
  CamControl::SkipOnFault(step, [&](int32_t number, const char* what) {
    DeclaretionsMod::WriteFileLog(std::string(prefix) + std::to_string(number) + " " + what);
  });
}

// A header's geometry that would ask for more than a frame can hold, or
// more than the file holds, counts as none.
bool GeometryFits(const std::string& file) {
  const auto& header = FilesMod().RawHeader;
  const int64_t width = header.FrameWidthInPixel, height = header.FrameHeightInPixel;
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return false;
  std::error_code error;
  const auto size = std::filesystem::file_size(qv::platform::LocalPath(file), error);
  return !error && width * height <= static_cast<int64_t>(size);
}

// What shows the open .rec file: its headers, its sequences and the gamma of
// the .rec source. Reading another file's header replaces them; a file that
// is refused puts them back, so that the file shown stays shown as it was.
struct ShownRecording {
  RawHeader header;
  RawHeader headerRead;
  std::vector<RawSequenceInfo> sequences;
  double gamma = 1.0;
  int16_t gammaEnabled = 0;
  std::array<uint8_t, 256> gammaTable{};

  ShownRecording() {
    const auto& files = FilesMod();
    const auto& frames = Readout();
    header = files.RawHeader;
    headerRead = files.gudtRawHeaderRead;
    sequences = files.gaRecFileSequences;
    gamma = frames.gaGamma[FRAME_SOURCE_RAW_FILE];
    gammaEnabled = frames.gaGammaEnabled[FRAME_SOURCE_RAW_FILE];
    gammaTable = frames.gaGammaTable[FRAME_SOURCE_RAW_FILE];
  }
  void Restore() const {
    auto& files = FilesMod();
    auto& frames = Readout();
    files.RawHeader = header;
    files.gudtRawHeaderRead = headerRead;
    files.gaRecFileSequences = sequences;
    frames.gaGamma[FRAME_SOURCE_RAW_FILE] = gamma;
    frames.gaGammaEnabled[FRAME_SOURCE_RAW_FILE] = gammaEnabled;
    frames.gaGammaTable[FRAME_SOURCE_RAW_FILE] = gammaTable;
  }
};

// The header choice found a text header (0, or -20 without its end) or a
// binary one of an older file (0): anything else reads no recording.
bool HeaderRead(int32_t result) { return result == 0 || result == -20; }

// The frames that lie wholly in the file.
int32_t FramesOnDisk(const std::string& file) {
  const auto& header = FilesMod().RawHeader;
  const int64_t frameBytes = static_cast<int64_t>(header.FrameWidthInPixel) * header.FrameHeightInPixel;
  std::error_code error;
  const auto size = std::filesystem::file_size(qv::platform::LocalPath(file), error);
  if (error || frameBytes < 1) return 0;
  const int64_t body = static_cast<int64_t>(size) - DeclaretionsMod::HEAD_AREA_SIZE;
  return static_cast<int32_t>(std::clamp<int64_t>(body / frameBytes, 0, INT32_MAX));
}

// "%1" and "%2" of a language text.
std::string Filled(int number, int64_t first, int64_t second) {
  std::string text = LangText(number);
  for (const auto& [mark, value] : {std::pair{"%1", first}, std::pair{"%2", second}}) {
    const size_t at = text.find(mark);
    if (at != std::string::npos) text.replace(at, 2, std::to_string(value));
  }
  return text;
}

// Step 3 of ShowFrameFromRawData: the sequence of frame f.
int32_t SequenceOf(int32_t frame) {
  const auto& files = FilesMod();
  const auto& sequences = files.gaRecFileSequences;
  const int32_t count = files.RawHeader.NumberOfSequences;
  int64_t sum = 0;
  for (int32_t s = 0; s < count; ++s) {
    const int32_t frames = s < static_cast<int32_t>(sequences.size()) ? sequences[static_cast<size_t>(s)].NumberofFrames : 0;
    if (frames == 0 && sum != 0) return s - 1;
    sum += frames;
    if (frame <= sum && frames != 0) return s;
  }
  return sum != 0 ? count - 1 : 0;
}

}  // namespace

intptr_t GetRawData(int32_t& lngFc) {
  auto& files = FilesMod();
  auto& param = files.AutoSaveParam;
  lngFc = 0;
  std::string name;
  intptr_t result = 0;
  Logged("getRawData_Error ", [&] {
    if (Readout().gLoadSource != 0) {
      name = param.strDrive + "\\" + param.strDirectory;
      if (param.strRawFilename.rfind('\\', 0) != 0) name += "\\";
      name = DeclaretionsMod::RemoveDoubleBackslash(name + param.strRawFilename);
    } else {
      name = param.strLastAutosaveDir + param.strRawFilename;
    }
    if (!EndsWithRec(name)) name += ".rec";
    if (param.strDirectory.find(':') != std::string::npos) {
      param.strDirectory = DeclaretionsMod::GetDirectoryPart(param.strDirectory);
      name = param.strDrive + "\\" + param.strDirectory + "\\" + param.strRawFilename + ".rec";
    }
  });
  if (name.empty() || param.strRawFilename.empty()) {
    DeclaretionsMod::WriteFileLog("getRawData...no file name ");
    lngFc = kNoName;
    return 0;
  }
  // The composed name as the file's path, as messages and the reader show it.
  name = qv::platform::LocalPath(name).string();
  const std::string shown = files.gstrLastRecFile;
  const double shownSize = files.gdblLastRecFileSize;
  files.gstrLastRecFile = name;
  param.strRecFile = name;
  result = GetRawDatafromOpenedFile(lngFc, name);
  if (lngFc == 0) {
    CamControl::SetShownFramePtr(result);
  } else if (Readout().objRecStream) {
    // A file that could not be read leaves the file shown the one played.
    files.gstrLastRecFile = shown;
    files.gdblLastRecFileSize = shownSize;
  }
  return result;
}

intptr_t GetRawDatafromOpenedFile(int32_t& lngFc, const std::string& file) {
  auto& files = FilesMod();
  lngFc = 0;
  const std::string name = file.empty() ? files.gstrLastRecFile : file;
  intptr_t address = 0;
  Logged("getRawData_Error ", [&] {
    const std::string created = DeclaretionsMod::GetFileDateCreated(name);
    std::error_code error;
    const auto size = std::filesystem::file_size(qv::platform::LocalPath(name), error);
    files.gdblLastRecFileSize = error ? 0 : static_cast<double>(size);
    if (created.empty()) {
      lngFc = kNoFile;
    } else if (files.gdblLastRecFileSize == 0) {
      lngFc = kEmptyFile;
    }
  });
  if (lngFc != 0) return 0;
  address = GetRawData_fromFile(lngFc, name);
  if (lngFc == 0) {
    Logged("getRawData_Error ", [&] {
      const auto& header = files.RawHeader;
      CamControl::CopyGrabbedFrame(address, header.FrameWidthInPixel, header.FrameHeightInPixel);
      CamControl::SetShownFramePtr(address);
    });
  }
  return address;
}

intptr_t GetRawData_fromFile(int32_t& lngFc, const std::string& file) {
  auto& frames = Readout();
  auto& files = FilesMod();
  auto& param = files.AutoSaveParam;
  lngFc = 0;
  bool open = false;
  Logged("GetRawData_fromFile_Error ", [&] {
    open = frames.objRecStream && vb::Trim(frames.objRecStream->GetrecstreamFileName()) == file;
  });
  bool opened = false;
  if (!open) {
    // The new file replaces the one shown only once it reads as a
    // recording; one that does not is refused as a file without a frame
    // geometry, and the file shown before stays with its own header.
    const ShownRecording shown;
    auto next = std::make_shared<RecStreamClass>();
    int32_t header = -1;
    Logged("GetRawData_fromFile_Error ", [&] { header = next->SetrecstreamFileName(file); });
    if (!HeaderRead(header) || !GeometryFits(file)) {
      shown.Restore();
      KGRAB::WriteLogEntry("GetRawData_fromFile: >" + file + "< cannot be read as a raw sequence file (header " +
                               std::to_string(header) + ")",
                           -1);
      lngFc = kNoGeometry;
      return 0;
    }
    Logged("GetRawData_fromFile_Error ", [&] {
      frames.objRecStream = next;
      DeclaretionsMod::CheckHeaderGeometry(file);
      frames.gSourceFrameCount = frames.objRecStream->lFramesRecorded();
      int32_t& record = param.lngRawRecordNumber;
      if (record > frames.gSourceFrameCount) record = frames.gSourceFrameCount;
      if (record <= 0) record = 1;
      if (record > Main().FrameSliderMax()) record = Main().FrameSliderMax();
      opened = true;
    });
    // A file shorter than its header says: its whole frames load, and the
    // operator is told how many there are.
    frames.recFramesOnDisk = FramesOnDisk(file);
    frames.beyondFileShown = false;
    if (frames.recFramesOnDisk < frames.gSourceFrameCount) {
      const std::string text = file + Filled(474, frames.recFramesOnDisk, frames.gSourceFrameCount);
      KGRAB::WriteLogEntry(text, -1);
      CamControl::SkipQuietly([&] { Main().SetStatusPanelText(3, text); });
      KGRAB::ShowMsgBox(text, KGRAB::vbExclamation, App().gstrMsgTitle);
    }
  }
  if (!frames.objRecStream) {
    lngFc = kNoName;
    return 0;
  }
  if (!GeometryFits(file)) {
    lngFc = kNoGeometry;
    return 0;
  }
  const auto& header = files.RawHeader;
  const int64_t size = static_cast<int64_t>(header.FrameWidthInPixel) * header.FrameHeightInPixel;
  // A larger record replaces the reader's buffer the picture may show.
  if (size > frames.lastRecordSize) {
    CamControl::SkipQuietly([] { Picture().ResetImagePointers(); });
    frames.lastRecordSize = size;
  }
  const uint8_t* address = nullptr;
  // Frame f is record f + 1; the largest frame number has no record.
  if (param.lngRawRecordNumber == INT32_MAX) {
    lngFc = kEmptyFile;
    return 0;
  }
  Logged("GetRawData_fromFile_Error ", [&] {
    lngFc = frames.objRecStream->ReadRSFile(param.lngRawRecordNumber + 1, file, address);
  });
  if (lngFc == 0 && opened) {
    CamControl::ReadAndShowFrame(frames.gSourceFrameCount, FC_SOURCE_RECFILE);
    int32_t x = 1, y = 1;
    Logged("GetRawData_fromFile_Error ", [&] {
      x = vb::CLng(header.Param_1);
      y = vb::CLng(header.Param_2);
    });
    if (x < 1 || x > 2 || y < 1 || y >= 3) x = y = 1;
    auto& vers = Cam().CamVers;
    vers.gaFrameSourceSteps[static_cast<size_t>(vers.gFrameSource & 3)] = {x, y, x, y};
  }
  return lngFc == 0 ? reinterpret_cast<intptr_t>(address) : 0;
}

void ShowFrameFromRawData(intptr_t address, bool setSlider) {
  auto& cam = Cam();
  auto& frames = Readout();
  auto& files = FilesMod();
  const auto& header = files.RawHeader;
  const int32_t f = files.AutoSaveParam.lngRawRecordNumber;
  // 1: the file's geometry and camera in place of the camera's.
  const int32_t savedLineLen = cam.glngLineLen, savedNumLin = cam.glngNumLin;
  const CamVersRecord savedVers = cam.CamVers;
  cam.glngLineLen = header.FrameWidthInPixel;
  cam.glngNumLin = header.FrameHeightInPixel;
  // 2: the frame's time with the file's time base.
  const double savedBasis = cam.gdblTimerBasis;
  cam.gdblTimerBasis = header.TimerBasis_mics;
  int32_t raw = 0;
  const double time = CamControl::GetIIFTime(address, raw);
  cam.gdblTimerBasis = savedBasis;
  // 3, 4: the frame's sequence and its base date.
  const int32_t s = SequenceOf(f);
  double base = 0;
  const auto& sequences = files.gaRecFileSequences;
  double refTime = 0;
  if (s >= 0 && s < static_cast<int32_t>(sequences.size())) {
    const RawSequenceInfo& entry = sequences[static_cast<size_t>(s)];
    refTime = entry.Reftime;
    if (entry.NumberofFrames != 0 && vb::Val(entry.strDate) != 0) {
      base = CamControl::TryParseDateText(vb::Trim(entry.strDate) + " " + vb::Trim(entry.strTime)).value_or(0.0);
    }
  }
  // 5 to 8: the labels with the file's reference time, camera and inputs.
  const int32_t savedDigital = frames.gDigitalInputs, savedAnalog = frames.gAnalogInput;
  const double savedRefTime = cam.CamVers.dblTriggerTime;
  cam.CamVers.dblTriggerTime = refTime;
  cam.CamVers.CameraType = header.CameraType;
  cam.CamVers.lngSubKind = header.CameraKind;
  const auto iif = CamControl::ReadIif(address);
  frames.gDigitalInputs = iif[7] / 16;
  frames.gAnalogInput = iif[15];
  if (header.IrigBEnabled) App().gstrIrigTimeText = CamControl::IIFIrigTimeText(address, true);
  CamControl::SkipQuietly([&] { Main().setframeInfoForAvi(f, s, base, time); });
  CamControl::SkipQuietly(
      [&] { KGRAB::ShowFrameTimeLabels2(f, base, time, static_cast<int16_t>(s), header.NumberOfSequences); });
  frames.gDigitalInputs = savedDigital;
  frames.gAnalogInput = savedAnalog;
  cam.CamVers.dblTriggerTime = savedRefTime;
  // 9, 10: the frame, its number and the slider.
  const bool dump = App().gaServiceMenuState[kItemShowIif] != 0;
  CamControl::ReadAndShowFrame(address, FC_SHOW_BUFFER, App().gstrInfoLine1,
                               dump ? CamControl::IIFToHexText(address, 1) : App().gstrInfoLine2);
  CamControl::SkipQuietly([&] { Main().SetFrameNumberCaption(std::to_string(f)); });
  if (setSlider) {
    // The slider set from code moves no frame: the frame shown becomes the
    // current one here, where the steps and the play go on from.
    CamControl::SkipQuietly([&] { Main().SetFrameSliderValue(f); });
    CamControl::SkipQuietly([&] { Main().SetCurrentFrame(f); });
  }
  // 11, 12: the camera's records back; the record number kept.
  cam.glngLineLen = savedLineLen;
  cam.glngNumLin = savedNumLin;
  cam.CamVers = savedVers;
  if (f != frames.lngRawRecordSaved) {
    CamControl::SkipQuietly([] { modAutoSave::SaveAutoSaveParams(ASK_RAW_RECORD_NUMBER); });
    frames.lngRawRecordSaved = f;
  }
}

void GetFromRawData_Show_Free(bool setSlider) {
  auto& frames = Readout();
  if (frames.bolRawShowBusy != 0) return;
  frames.bolRawShowBusy = vb::VB_TRUE;
  auto& files = FilesMod();
  const auto& param = files.AutoSaveParam;
  auto onError = [](int32_t, const char* what) {
    KGRAB::WriteLogEntry(std::string(what) + " in GetFromRawData_Show_Free()", -1, 0, App().gstrLogFile, 0);
  };
  if (!param.strDrive.empty() && (!param.strRawFilename.empty() || !IsRecSource())) {
    if (!IsRecSource()) {
      CamControl::SkipOnFault([&] { Files().ReadSdCardFrame(param.lngRawRecordNumber, true, setSlider); }, onError);
    } else {
      int32_t status = 0;
      const intptr_t address = GetRawDatafromOpenedFile(status, files.gstrLastRecFile);
      const int32_t count = status == 0 && frames.objRecStream ? frames.objRecStream->lFramesRecorded() : 0;
      // A frame beyond the end of a file shorter than its header: the
      // status bar says so while the last frame read stays in the picture.
      const int32_t frame = param.lngRawRecordNumber;
      if (status != 0 && frames.objRecStream && frame > frames.recFramesOnDisk &&
          frames.recFramesOnDisk < frames.gSourceFrameCount) {
        CamControl::SkipQuietly([&] { Main().SetStatusPanelText(3, Filled(475, frame, frames.recFramesOnDisk)); });
        frames.beyondFileShown = true;
      } else if (status == 0 && frames.beyondFileShown) {
        CamControl::SkipQuietly([] { Main().SetStatusPanelText(3, ""); });
        frames.beyondFileShown = false;
      }
      if (count != 0) {
        CamControl::SkipOnFault(
            [&] {
              MainWindow& main = Main();
              if (count < main.FrameSliderMax()) {
                if (count <= main.FrameSliderMin()) {
                  main.SetFrameSliderMin(count);
                } else {
                  main.SetFrameSliderMax(count);
                }
                main.SetLastFrameLabel(std::to_string(count));
              } else {
                main.SetFrameNumberCaption(std::to_string(param.lngRawRecordNumber));
                ShowFrameFromRawData(address, setSlider);
              }
            },
            onError);
      }
    }
  }
  frames.bolRawShowBusy = vb::VB_FALSE;
}

void GetFromRawData_Free() {
  auto& frames = Readout();
  CamControl::SkipQuietly([&] {
    if (!IsRecSource() && frames.objRecStream) {
      // The picture forgets the buffer before it goes.
      Picture().ResetImagePointers();
      frames.lastRecordSize = 0;
      frames.objRecStream->RSRecStream_FreeRecord();
    }
  });
  CamControl::SetShownFramePtr(0);
}

void put_info2(const std::string& text) {
  if (FilesMod().gbolTestRaw) CamControl::SkipQuietly([&] { Main().put_info2(text); });
}

void changeToCameraBild() {
  FilesMod().AutoSaveParam.iRawData = 0;
  CamControl::Waits().DoEvents();
}

}  // namespace RawPlayback
