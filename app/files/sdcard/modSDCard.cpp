/*
 * Makes a recording on the camera's SD card readable through a late-bound reader component held in
 * FilesMod().gobjSdCardReader. Opening creates the reader, copies its properties into the raw
 * header and the sequence table, sets the frame source steps and shows a frame; ReadSdCardFrame
 * then fetches single frames and reopens the reader once when a read fails. Member throws when an
 * access fails, and Statement turns such an error into a recorded number so that the next step
 * still runs. A reader status of 1 or more counts as success.
 */
#include "sdcard/modSDCard.h"

#include <QMetaObject>
#include <QMetaProperty>
#include <algorithm>
#include <cctype>
#include <functional>

#include "AppState.h"
#include "CamState.h"
#include "ComponentFactory.h"
#include "FilesState.h"
#include "forms/FormRegistry.h"
#include "forms/MessageBox.h"
#include "ident/Identification.h"
#include "conversions/GeometryFit.h"
#include "neighbours/FrameReadout.h"
#include "neighbours/MainWindow.h"
#include "neighbours/Neighbours.h"
#include "rec/RawHeader.h"
#include "rec/RecordFile.h"
#include "texts/Formatting.h"
#include "vb/VbDate.h"
#include "vb/VbError.h"
#include "vb/VbNumbers.h"
#include "vb/VbText.h"

namespace modSDCard {

namespace {

constexpr int32_t kErrCannotCreate = 429;   // ActiveX component can't create object
constexpr int32_t kErrNoMember = 438;       // Object doesn't support this property or method
constexpr int32_t kErrNoObject = 91;        // Object variable not set
constexpr int32_t kOpen = 0, kRead = 1, kClose = 2;

// One statement: a run-time error skips it and leaves its number.
void Statement(const std::function<void()>& body) {
  try {
    body();
  } catch (const vb::VbError& error) {
    FilesState& st = FilesMod();
    // Keeps the latest number and a list of the last eight; exceptions of other types pass
    // through.
    st.sdCardErr = error.Number();
    st.sdCardErrors.push_back(error.Number());
    if (st.sdCardErrors.size() > 8) st.sdCardErrors.erase(st.sdCardErrors.begin());
  }
}

std::string Lower(std::string text) {
  // std::tolower needs a value in the unsigned char range; a negative char would be undefined
  // behaviour.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Only the stem is lowered here, so the caller passes text already in lower case.
bool Holds(const std::string& lowerText, const char* stem) { return lowerText.find(Lower(stem)) != std::string::npos; }

int32_t Long(const QVariant& value) {
  // Numeric text such as "12" is accepted; a value that does not convert gives 0.
  bool ok = false;
  const double number = value.toDouble(&ok);
  return ok ? vb::CLng(number) : 0;
}

double Real(const QVariant& value) { return value.toDouble(); }

std::string Text(const QVariant& value) { return value.toString().toStdString(); }

int32_t Reader(int32_t command, int32_t frame) { return Long(Member("KestraSdCardReader", {command, frame, 1})); }

// Close, create, open with (0, 1, 1): the reader's status.
int32_t CreateAndOpen() {
  // The old reader goes first, which also leaves the pointer null: if creation then fails with
  // 429, the open call fails with 91 and the status stays 0.
  CloseSdCardReader();
  int32_t status = 0;
  Statement([] {
    QString message;
    QObject* reader = qv::platform::ComponentFactory::CreateObject(kReaderClassId, &message);
    if (reader == nullptr) throw vb::VbError(kErrCannotCreate, message.toStdString());
    FilesMod().gobjSdCardReader = reader;
  });
  Statement([&] { status = Reader(kOpen, 1); });
  return status;
}

std::string MainCaption() {
  Form* main = Forms().Find("frmMain");
  return main != nullptr ? main->Caption() : std::string();
}

std::string TwoDigits(int value) { return (value < 10 ? "0" : "") + std::to_string(value); }

}  // namespace

// Without arguments the name is first looked up among the reader's properties, ignoring case, and
// called as a method only when none matches; with arguments it is always a call. Error 91 means
// there is no reader, 438 that the access failed.
QVariant Member(const char* name, QVariantList arguments) {
  QObject* reader = FilesMod().gobjSdCardReader.data();
  if (reader == nullptr) throw vb::VbError(kErrNoObject, std::string("No SD-card reader for ") + name);
  QVariant value;
  QString message;
  if (arguments.isEmpty()) {
    const QMetaObject* meta = reader->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
      if (QString::fromLatin1(meta->property(i).name()).compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
        if (!qv::platform::LateBound::Get(reader, name, value, &message))
          throw vb::VbError(kErrNoMember, message.toStdString());
        return value;
      }
    }
  }
  if (!qv::platform::LateBound::Call(reader, name, arguments, &value, &message))
    throw vb::VbError(kErrNoMember, message.toStdString());
  return value;
}

std::string DisplayName(const std::string& typeName, const std::string& mainCaption) {
  if (Holds(Lower(mainCaption), "Dravenor")) return typeName;
  const std::string t = Lower(typeName);
  // The leading space in the stems demands something before the name: "X KESTRA6" gives "Tachyra
  // 2", while "Kestra6" at the very start of the text comes back unchanged.
  if (Holds(t, " Kestra6")) return "Tachyra 2";
  if (Holds(t, " brev1")) return "Tachyra 1";
  if (Holds(t, " Kestra7")) return "Tachyra 5";
  if (Holds(t, " brev2")) return "Tachyra 4";
  return typeName;
}

// The header's properties are read in separate Statements, so a member that fails leaves its field
// as it was and the following reads still run. The info label set at the start is cleared at the
// end on both the success and the failure path.
void OpenSdCardReader() {
  FilesState& st = FilesMod();
  RawHeader& h = st.RawHeader;
  // 1.
  Statement([] {
    Main().SetInfoLabelCaption(LangText(426));
    Main().SetInfoLabelVisible(true);
  });
  Statement([&] {
    if (!st.gbolfrmFileLoaded) return;
    if (Form* file = Forms().Find("frmFile")) file->Unload();
  });
  // Lets pending messages run before the create and open calls hold up this thread.
  DeclaretionsMod::YieldToMessageLoop();
  // 2.
  const int32_t status = CreateAndOpen();
  if (status >= 1) {
    // 3.
    std::string display;
    Statement([&] { display = DisplayName(Text(Member("KestraType")), MainCaption()); });
    // 4.
    st.AutoSaveParam.lngRawRecordNumber = 1;
    // 5.
    Statement([&] { h.FrameHeightInPixel = Long(Member("FrameHeight")); });
    Statement([&] { h.FrameWidthInPixel = Long(Member("FrameWidth")); });
    Statement([&] { h.NumberOfSequences = Long(Member("NumberofSequences")); });
    Statement([&] { h.FrameRate = Real(Member("FrameRate")); });
    h.InfoText.clear();
    Statement([&] { h.IrigBEnabled = Long(Member("IrigBEnabled")) != 0; });
    Statement([&] {
      h.CameraTypeText = Text(Member("KestraType"));
      h.CameraType = CamControl::GetCameraFamilyName(h.CameraTypeText, h.CameraKind);
    });
    // 6.
    Statement([&] { st.gudtRawHeaderRead.TimerBasis_mics = Real(Member("AbsoluteTimerBasis_us")); });
    Statement([&] { st.gudtRawHeaderRead.IrigBEnabled = Long(Member("IrigBEnabled")) != 0; });
    // 7. The entries 0 to N; dates and times of the present moment.
    const int32_t n = std::max(h.NumberOfSequences, 0);
    // One blank entry follows the real ones, so 3 sequences give indexes 0 to 3; a negative count
    // was raised to 0 above.
    st.gaRecFileSequences.assign(static_cast<size_t>(n) + 1, RawSequenceInfo{});
    const vb::DateParts now = vb::SplitDate(vb::Now());
    for (int32_t k = 0; k < n; ++k) {
      RawSequenceInfo& e = st.gaRecFileSequences[static_cast<size_t>(k)];
      Statement([&] { e.NumberofFrames = Long(Member("GetFrameCountInSequence", {k})); });
      e.strDate = TwoDigits(now.day) + "." + TwoDigits(now.month) + "." + std::to_string(now.year);
      e.strTime = TwoDigits(now.hour) + ":" + TwoDigits(now.minute) + ":" + TwoDigits(now.second);
      Statement([&] { e.Reftime = Real(Member("GetRefTimeInSequence", {k})); });
      Statement([&] { e.TriggerFrameNumber = Long(Member("GetTriggerFrameNrAbsInSequence", {k})); });
    }
    // 8.
    int32_t frames = 0;
    Statement([&] {
      frames = Long(Member("NumberOfFrames"));
      Frames().ReadAndShowFrame(frames, FC_SOURCE_SDCARD);
    });
    // 9.
    auto& vers = Cam().CamVers;
    // The mask keeps the index within 0 to 3.
    auto& steps = vers.gaFrameSourceSteps[static_cast<size_t>(vers.gFrameSource & 3)];
    // Set before the mode is asked, so both stay 1 when the property cannot be read or is not 1.
    steps[2] = steps[3] = 1;
    Statement([&] {
      if (Long(Member("CompressionMode")) != 1) return;
      steps[2] = 2;
      steps[3] = h.CameraType == 7 ? 1 : 2;
    });
    // Has to precede the info text, which takes its binning suffix from steps 0 and 1.
    steps[0] = steps[2];
    steps[1] = steps[3];
    // 10.
    Statement([&] {
      std::string info = std::to_string(KGRAB::MulScaleX(h.FrameWidthInPixel)) + "x" +
                         std::to_string(KGRAB::MulScaleY(h.FrameHeightInPixel)) +
                         CamControl::GetBinningSuffix(steps[0], steps[1]) + "," + vb::Str(h.FrameRate) + " Hz, *";
      std::string gain = vb::Str(Real(Member("Gain")));
      // Str puts a space before a positive number; with it removed a gain of 2 reads "*2".
      gain.erase(std::remove(gain.begin(), gain.end(), ' '), gain.end());
      info += gain + ", " + display + ", " + Cam().gstrVersionText + " ";
      h.CompleteFixedInfoPart = DeclaretionsMod::FixedText(info, RawHeader::INFO_LENGTH);
    });
    // 11.
    Statement([&] {
      int32_t actual = Long(Member("GetTriggerFrameNrAbsInSequence", {0}));
      // A trigger frame beyond the recording falls back to frame 1: 1200 in a recording of 1000
      // gives 1.
      if (actual > Long(Member("NumberOfFrames"))) actual = 1;
      Frames().SetActualFrame(actual);
    });
    ReadSdCardFrame(Frames().ActualFrame(), true, true);
  } else {
    // 12.
    std::string message = LangText(427);
    // Status 0 gives texts 427 and 429, -4 only 427, -9 only 437; -2 puts the reader's own error
    // text in place of 427, and another value such as -7 is appended to texts 427 and 428.
    if (status == 0) {
      message += LangText(429);
    } else if (status == -2) {
      std::string last;
      Statement([&] { last = Text(Member("LastErrorText")); });
      message = last + LangText(429);
    } else if (status == -9) {
      message = LangText(437);
    } else if (status != -4) {
      message += LangText(428) + vb::Str(status);
    }
    KGRAB::ShowMsgBox(message, KGRAB::vbOKOnly, "");
    Statement([] { Frames().ReadAndShowFrame(0, FC_SOURCE_CAMERA); });
  }
  // 13.
  Statement([] {
    Main().SetInfoLabelCaption("");
    Main().SetInfoLabelVisible(false);
  });
}

int32_t ReadSdCardFrame(int32_t lngFrame, bool bolShow, bool bolSetSlider) {
  FilesState& st = FilesMod();
  // 1.
  st.AutoSaveParam.lngRawRecordNumber = lngFrame;
  int32_t status = 0;
  Statement([&] { status = Reader(kRead, st.AutoSaveParam.lngRawRecordNumber); });
  // 2. One retry after reopening the reader alone: the caller's state (an
  // export running from the card, the header records, the frame shown)
  // stays as it is.
  if (status < 1 && !st.sdReopening) {
    // Blocks a further retry inside the nested call. That call also shows the frame and returns 0
    // on success, so the outer call does not show it a second time.
    st.sdReopening = true;
    CreateAndOpen();
    status = ReadSdCardFrame(lngFrame, bolShow, bolSetSlider);
    st.sdReopening = false;
  }
  // 3.
  if (status >= 1 && bolShow) {
    Statement([&] {
      Main().SetFrameNumberCaption(std::to_string(lngFrame));
      // Read as a 64-bit value, since Long would force the address into 32 bits.
      const intptr_t address = static_cast<intptr_t>(Member("FramePtr").toLongLong());
      Main().ShowFrameFromRawData(address, bolSetSlider);
    });
  }
  // 4.
  return status > 0 ? 0 : status;
}

void CloseSdCardReader() {
  FilesState& st = FilesMod();
  if (st.gobjSdCardReader.isNull()) return;
  try {
    // An error on closing is dropped without being recorded, and the reader is deleted all the
    // same.
    Member("KestraSdCardReader", {kClose, 1, 1});
  } catch (const vb::VbError&) {
  }
  delete st.gobjSdCardReader.data();
  st.gobjSdCardReader = nullptr;
}

}  // namespace modSDCard
