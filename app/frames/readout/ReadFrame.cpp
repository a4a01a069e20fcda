/*
 * Reads a frame by number, from camera memory through the grabber or from the bitmap series, and
 * brings it to the main window. ShowFrame settles the base date and the sequence's reference time
 * first, then calls back through ReadAndShowFrame with FC_READ_FRAME, which ends in ReadFrame and
 * its worker ReadOnce. ReadOnce sends the buffer on through the same procedure with
 * FC_SHOW_BUFFER. The runs are tied together by FramesState and CamState: the grab in flight, its
 * frame number, the read direction and one-shot request flags that a run clears once served.
 */
#include <cstdlib>
#include <filesystem>

#include "AppState.h"
#include "CamState.h"
#include "channel/WaitService.h"
#include "conversions/Timestamp.h"
#include "defaults/StatusIndicators.h"
#include "display/InfoLines.h"
#include "frames/FrameRanges.h"
#include "Environment.h"
#include "log/LogEntry.h"
#include "log/LogFlags.h"
#include "memory/MemoryRequest.h"
#include "memory/RecordingPredicates.h"
#include "neighbours/FrameReadout.h"
#include "neighbours/MainWindow.h"
#include "neighbours/Neighbours.h"
#include "neighbours/PictureView.h"
#include "neighbours/RecordingFiles.h"
#include "neighbours/TriggerDialog.h"
#include "readout/FrameErrors.h"
#include "readout/FrameInformation.h"
#include "readout/FramesState.h"
#include "readout/GrabberAccess.h"
#include "readout/ReadoutSteps.h"
#include "vb/VbFormat.h"
#include "vb/VbNumbers.h"
#include "vb/VbText.h"

namespace CamControl {

namespace {

// Call sites of the frame reads' grabs, printed as the log lines' counter.
constexpr int32_t kSitePrefetchCollect = 1;
constexpr int32_t kSiteGrab = 2;
constexpr int32_t kSiteCollect = 3;
constexpr int32_t kSiteRetryGrab = 4;
constexpr int32_t kSiteRetryCollect = 5;
constexpr int32_t kSiteNeighbour = 6;
constexpr int32_t kMaxAttempts = 3;
// The one grab status for which ReadFrame repeats the whole of ReadOnce; other failures get at
// most the second grab inside it.
constexpr int32_t kPackagesLost = -204;
constexpr int32_t kRequestFailed = -40;
constexpr int32_t kBitmapNotShown = -10;
constexpr int32_t kLogCounterFrame = 7;
constexpr int16_t kItemShowIif = 4;
constexpr int16_t kItemNoPrefetch = 12;
constexpr int16_t kBarCurrentSequence = 11;
constexpr int16_t kBarShowFrame = 3;
constexpr int16_t kMarkerPosition = 4;
constexpr int32_t kBitmapFpsFrames = 20;
// Stands in when the camera gives no time text, a blank one or one that cannot be parsed, so that
// baseDate is still set from a known text.
const char* const kDefaultTimeText = "20070101  120000";

bool Flags(int32_t mask) { return (App().gLogFlags & mask) != 0; }
bool ServiceItem(int16_t item) { return App().gaServiceMenuState[static_cast<size_t>(item)] != 0; }
int16_t Port() { return Cam().gCommandPort; }
int32_t Device() { return App().gDeviceNumber; }

void Log(const std::string& text, int32_t category, int32_t counter, bool toFile) {
  KGRAB::WriteLogEntry(text, category, counter, toFile ? App().gstrLogFile : std::string(), 0);
}

int32_t Request(int16_t setBase, int32_t request, int32_t value1 = 0, int32_t value2 = 0) {
  return DoMemoryRequest(setBase, Port(), request, value1, value2);
}

// The SD-card auto-save of the trigger window with a recording of mode 0:
// a failed grab is not tried again, and no "Timeout" is shown.
bool SdAutoSaveInModeZero() { return IsRecordingBusy() != 0 && App().gintRecordingMode == 0; }

// Steps 2 to 16 of one run; `status` receives the grab status.
int32_t ReadOnce(int16_t setBase, FrameArgs& args, int32_t& status) {
  auto& frames = Readout();
  auto& cam = Cam();
  auto& vers = cam.CamVers;
  const auto n = static_cast<int32_t>(args.frame);
  if (Flags(LOG_DEBUG)) Log("frame Nr. " + vb::Str(n) + " lesen...", LOG_WINDOW_ONLY, 0, false);

  // 2: the grab in flight, kept only for this frame.
  bool prefetched = false;
  // A grab in flight is collected even when it was started for another frame, so that it is
  // finished before a new one begins. It counts as a hit when its frame is n and its status 0;
  // otherwise n is transferred in the ordinary way below.
  if (cam.gGrabPending != 0) {
    status = GrabFrame(GRAB_GET_STATUS_WAIT, Device(), kSitePrefetchCollect);
    prefetched = frames.gPrefetchFrame == n && status == 0;
    if (!prefetched) cam.gGrabPending = vb::VB_FALSE;
  }
  // 3: the frame's transfer from camera memory.
  if (!prefetched) {
    // gPrefetchFrame still holds the last frame asked for, so the comparison gives the direction.
    // After a read of 12 that put 13 in flight, a read of 11 finds 11 < 13 and turns the direction
    // to -1.
    frames.gReadDirection = n < frames.gPrefetchFrame ? -1 : 1;
    frames.gPrefetchFrame = n;
    int32_t r = Request(setBase, REQ_FRAME_ADDRESS, n);
    if (n == 0) KGRAB::SleepLogged(50);
    if (r < 0) return r;
    // The order matters: frame address, grab started without waiting, control request, then the
    // wait for the status. The retry and the neighbour's prefetch start their grab before the
    // control request too.
    GrabFrame(GRAB_NOWAIT, Device(), kSiteGrab);
    if (n == 0) KGRAB::SleepLogged(50);
    // This answer is checked at step 4, after the started grab has been collected, and not at
    // once. A retry overwrites it with its own.
    r = Request(setBase, REQ_WRITE_CONTROL1B);
    status = GrabFrame(GRAB_GET_STATUS_WAIT, Device(), kSiteCollect);
    // The second try does not send the frame address again. With ReadFrame's three runs a frame
    // whose status stays at -204 is therefore grabbed up to six times, or three during the SD-card
    // auto-save.
    if (status != 0 && !SdAutoSaveInModeZero()) {
      GrabFrame(GRAB_NOWAIT, Device(), kSiteRetryGrab);
      r = Request(setBase, REQ_WRITE_CONTROL1B);
      if (r < 0) return r;
      status = GrabFrame(GRAB_GET_STATUS_WAIT, Device(), kSiteRetryCollect);
    }
    // 4
    if (r < 0) return r;
  }
  // A prefetched grab is used up here as well; step 7 sets the flag again when it starts the next
  // one.
  cam.gGrabPending = vb::VB_FALSE;
  const intptr_t buffer = GetGrabBuffer(Device(), 0, 0);
  if (Flags(LOG_DEBUG)) Log("kgrab_getbufptr(): " + HexAddress(buffer), LOG_WINDOW_ONLY, 0, false);
  // Kept in a local because later steps test it again: after a reconnection the buffer is not
  // evaluated or shown.
  const bool reconnected = frames.gbolGrabberReconnected != 0;

  // 5: the reference time of a sequence from its trigger frame.
  if (buffer != 0 && !reconnected && cam.gbolReadReferenceTime != 0 && n == frames.gReferenceFrame && status == 0) {
    // This run serves ShowFrame's search for the reference time: it stores the time and returns
    // before prefetch, labels and display. Clearing the flag ends the search even for a counter of
    // 0, while a failed grab leaves it set and so allows ShowFrame's second read.
    int32_t raw = 0;
    vers.dblTriggerTime = GetIIFTime(buffer, raw);
    if (raw == 0) Log("error reading reference-timestamp (=0) of frame " + vb::Str(n), LOG_ALWAYS, 0, true);
    cam.gbolReadReferenceTime = vb::VB_FALSE;
    if (Flags(LOG_GRAB | LOG_DEBUG)) {
      Log("gelesener ReferenzZeitZähler von frame" + vb::Str(n) + ": " + vb::Hex32(raw), LOG_GRAB, 0, true);
    }
    return status;
  }
  // 6: the one-shot time request of the service tools.
  if (frames.gFrameTimeRequest != 0 && buffer != 0 && !reconnected) {
    // Cleared before the time is read, so one request is answered by one frame. A result of -1.0
    // tells the requester that the grab failed.
    frames.gFrameTimeRequest = vb::VB_FALSE;
    int32_t raw = 0;
    frames.gFrameTimeResult = status != 0 ? -1.0 : GetIIFTime(buffer, raw);
    return status;
  }
  // 7: the neighbour in the same direction goes into flight.
  if (!ServiceItem(kItemNoPrefetch)) {
    // A neighbour is fetched ahead when this frame lies one step from the last one read. A jump,
    // or the same frame read again, gives no direction worth betting on.
    const int32_t distance = std::abs(n - frames.gLastFrameRead);
    frames.gLastFrameRead = n;
    if (distance == 1) {
      // On both paths gPrefetchFrame is n at this point, so this makes it n + 1 or n - 1. The
      // range wraps past frame 0: with 500 frames, going up from 500 gives 1, and going down from
      // 1 gives 0 and then 500.
      frames.gPrefetchFrame += frames.gReadDirection;
      if (frames.gPrefetchFrame > KGRAB::GetMarkerFrameCount()) frames.gPrefetchFrame = 1;
      if (frames.gPrefetchFrame <= 0) frames.gPrefetchFrame = KGRAB::GetMarkerFrameCount();
      // Set before the requests, so the next run collects this grab's status before it starts a
      // transfer of its own.
      cam.gGrabPending = vb::VB_TRUE;
      int32_t r = Request(setBase, REQ_FRAME_ADDRESS, frames.gPrefetchFrame);
      if (r < 0) return r;
      GrabFrame(GRAB_NOWAIT, Device(), kSiteNeighbour);
      r = Request(setBase, REQ_WRITE_CONTROL1B);
      if (r < 0) return r;
    }
  }
  int32_t result = status;
  if (status != 0) {
    // 8
    if (Flags(LOG_DEBUG)) Log("------------ kgrab_grab NICHT erfolgreich -----------", LOG_WINDOW_ONLY, 0, false);
  } else {
    // 9
    if (buffer == 0 || reconnected) return status;
    // 10: what the information field tells.
    const auto iif = ReadIif(buffer);
    int32_t raw = 0;
    const double time = GetIIFTime(buffer, raw);
    // Low byte first: bytes 0x34 and 0x12 give 0x1234, which is 4660.
    vers.lngIifFrameCounter = iif[4] | iif[5] << 8;
    if (Flags(LOG_GRAB | LOG_DEBUG)) {
      Log("frame read: " + vb::Str(n) + ", pointer = " + HexAddress(buffer) +
              ", IIF framecounter: " + vb::Hex32(vers.lngIifFrameCounter) + ",  IIF timestamp: " + vb::Hex32(raw),
          App().gLogFlags & (LOG_GRAB | LOG_DEBUG), kLogCounterFrame, true);
    }
    // One-shot: the first good frame after the flag is set supplies the start time of the
    // recording.
    if (cam.gbolTakeReferenceTime != 0) {
      cam.gbolTakeReferenceTime = vb::VB_FALSE;
      vers.dblRecordStartTime = time;
    }
    // One byte carries several signals: 0x54 has bit 0x04 set, so the trigger-area flag is true,
    // and its upper four bits give digital inputs of 5.
    const uint8_t flags = iif[7];
    if (vers.bolIrigB != 0) App().gstrIrigTimeText = IIFIrigTimeText(buffer, false);
    if (n == 0) {
      // A negative layout becomes the result although the grab itself succeeded. The status stays
      // 0, so ReadFrame does not repeat the read for it.
      const int32_t layout = Trigger().HandleImageInfoOfFrame(buffer);
      if (layout < 0) result = layout;
    }
    frames.gTriggerAreaFlag = vb::ToVbBool((flags & 0x04) != 0);
    frames.gDigitalInputs = flags / 16;
    frames.gAnalogInput = iif[15];
    // 11: the frame's position and time labels.
    int32_t position = n;
    KGRAB::SetFrameMarker(kMarkerPosition, position);
    // Uses the sequence the caller passed in; the sequence bar's own value is worked out later, in
    // step 13.
    KGRAB::ShowFrameTimeLabels(n, frames.baseDate, time, static_cast<int16_t>(args.sequence));
    if (Flags(LOG_GRAB | LOG_DEBUG)) Log(" ----> Show frame Nr. = " + vb::Str(n), LOG_ALWAYS, kLogCounterFrame, true);
    // 12: frame 0 holds the layout and is shown only to service staff.
    if (n != 0 || Flags(FLAG_SERVICE)) {
      const std::string info1 = App().gstrInfoLine1;
      const std::string info2 = ServiceItem(kItemShowIif) ? IIFToHexText(buffer, n) : App().gstrInfoLine2;
      // A nested call of the procedure: the buffer's address travels in the frame argument and
      // ends up in ShowBuffer.
      ReadAndShowFrame(buffer, FC_SHOW_BUFFER, info1, info2);
    }
    // 13: the sequence bar.
    frames.gLastFrameBuffer = buffer;
    // Works on locals, and the sequence is set back to the caller's value before the index request
    // because the bar call may have changed it. Without a current sequence it becomes -1, and that
    // value goes back to the caller through args.
    int32_t sequence = args.sequence, none = 0;
    if (Trigger().HandleSequenceBar(kBarCurrentSequence, sequence, none) != -1) {
      int32_t frame = n;
      std::string text;
      sequence = args.sequence;
      DoMemoryRequest(setBase, Port(), REQ_CALC_FRAME_INDEX, frame, sequence, text);
    } else {
      sequence = -1;
    }
    args.sequence = sequence;
    int32_t shown = n;
    Trigger().HandleSequenceBar(kBarShowFrame, sequence, shown);
    // 14, 15
    CheckImageMarker(setBase, buffer, n);
    CheckPatternMarker(buffer, n);
  }
  // 16
  if (!args.noLabel) SkipQuietly([&] { Main().SetFrameNumberCaption(std::to_string(n)); });
  return result;
}

// Step 17: the status line after the read.
void ShowReadStatus(int32_t result) {
  auto& frames = Readout();
  if (result < 0) {
    if (Flags(FLAG_SERVICE)) {
      SkipQuietly([&] {
        MainWindow& main = Main();
        // The tag keeps the text that stood there before the first error. A caption already
        // starting with "Error" is not saved, or a second failure would overwrite the original
        // text.
        const std::string caption = main.InfoLabelCaption();
        if (caption.rfind("Error", 0) != 0) main.SetInfoLabelTag(caption);
        main.SetInfoLabelCaption("Errorcode = " + HandleFrameErrorCounts(FRAME_ERROR_COUNT, result));
        main.SetInfoLabelVisible(true);
      });
    }
    if (!SdAutoSaveInModeZero()) {
      frames.gStatusShown = vb::VB_TRUE;
      SkipQuietly([] { Main().DispStatus(3); });
    }
  }
  SetStatusPending(result);
  // Undoes the failure display at the next result of exactly 0. gStatusShown remembers that there
  // is something to undo, so ordinary good reads leave the status line alone.
  if (frames.gStatusShown != 0 && result == 0) {
    frames.gStatusShown = vb::VB_FALSE;
    SkipQuietly([] {
      if (App().gintRecordingMode == 1) {
        Main().doDisplayRecordStatus();
      } else {
        Main().DispStatus(1);
      }
    });
  }
}

// The frame rate of a bitmap series, over 20 frames.
void CountBitmapFrame() {
  // The counter and stop watch are the ones ShowBuffer uses for its own rate. The watch starts at
  // the first frame, so 20 frames span 19 intervals: 0.95 s gives 20.0 fps.
  auto& frames = Readout();
  if (frames.gFpsFrameCount == 0) frames.stopWatch->getBegin();
  ++frames.gFpsFrameCount;
  if (frames.gFpsFrameCount < kBitmapFpsFrames) return;
  frames.gFpsElapsed = frames.stopWatch->getEnd();
  if (frames.gFpsElapsed > 0) {
    const double rate = vb::Round((frames.gFpsFrameCount - 1) / frames.gFpsElapsed, 1);
    SkipQuietly([&] { Main().SetMeasureResultLabel(vb::Format(rate, "#####0.0") + " fps"); });
  }
  frames.gFpsFrameCount = 0;
}

// Steps 9 and 10 of FC_SHOW_FRAME: frame n of the bitmap series.
int32_t ShowBitmap(int32_t n) {
  auto& frames = Readout();
  IPictureView& picture = Picture();
  // Stays false when a step fails or the lambda returns early, which gives the result -10.
  bool shown = false;
  SkipQuietly([&] {
    const std::string name = Files().BitmapFileName(n);
    int32_t width = 0, height = 0, byteWidth = 0, bpp = 0;
    if (Files().BitmapBayerChecked() && picture.GetFileInfo(name, width, height, byteWidth, bpp) && bpp == 8) {
      // The array grows only for a size the file can hold.
      const int64_t size = static_cast<int64_t>(byteWidth) * height;
      std::error_code error;
      const auto fileSize = std::filesystem::file_size(qv::platform::FromStoredPath(name), error);
      if (byteWidth < 1 || height < 1 || error || size > static_cast<int64_t>(fileSize) || size > INT32_MAX) return;
      if (size > frames.bitmapBytesCapacity) {
        // The control must drop its pointer before the old array is freed. The capacity goes to 0
        // before the new allocation, so if that throws, the next bitmap allocates again instead of
        // writing into an empty array.
        picture.ResetImagePointers();
        frames.bitmapBytes = std::vector<uint8_t>();
        frames.bitmapBytesCapacity = 0;
        frames.bitmapBytes.assign(static_cast<size_t>(size) + 1, 0);
        frames.bitmapBytesCapacity = static_cast<int32_t>(size);
      }
      const auto address = reinterpret_cast<intptr_t>(frames.bitmapBytes.data());
      if (!picture.CopyFileBitsToBuffer(name, address, static_cast<int32_t>(size))) return;
      if (picture.ViewFlip()) picture.SetViewFlip(false);
      shown = picture.SetBayerPicture(address, width, height, bpp);
      const int32_t start = Files().BitmapBayerStart();
      if (picture.BayerFilterStart() != start) picture.SetBayerFilterStart(start);
    } else {
      shown = picture.BMPopen(name);
    }
  });
  // Slider and frame number follow even when the bitmap could not be shown, so stepping through
  // the series goes on past a bad file.
  SkipQuietly([&] { Main().SetFrameSliderValue(n); });
  SkipQuietly([&] { Main().SetCurrentFrame(n); });
  int32_t result = kBitmapNotShown;
  if (shown) {
    SkipQuietly([&] { picture.Refresh(); });
    result = 0;
  }
  ResetDisplayState(result);
  CountBitmapFrame();
  Waits().DoEvents();
  return result;
}

}  // namespace

// Runs ReadOnce up to three times, going on while the grab status is -204. The status line is
// updated once, from the last result, so failures in between are not displayed.
int32_t ReadFrame(int16_t setBase, FrameArgs& args) {
  int32_t result = 0;
  for (int32_t attempt = 1; attempt <= kMaxAttempts; ++attempt) {
    // Reset for each run: one that returns before it has grabbed leaves 0 here and is not
    // repeated.
    int32_t status = 0;
    result = ReadOnce(setBase, args, status);
    if (status != kPackagesLost) break;
  }
  ShowReadStatus(result);
  return result;
}

// Prepares what the labels need, then reads the frame. Bitmap series branch off early and touch
// neither the camera nor the reference time.
int32_t ShowFrame(int16_t setBase, FrameArgs& args) {
  auto& frames = Readout();
  auto& cam = Cam();
  const auto n = static_cast<int32_t>(args.frame);
  // 1
  if (!args.noLabel) SkipQuietly([&] { Main().SetFrameNumberCaption(std::to_string(n)); });
  // 2
  if (frames.gLastSourceCommand == FC_SOURCE_BITMAP) return ShowBitmap(n);
  // 3: the base date from the time text the camera keeps for the recording.
  frames.gFrameTimeRequest = vb::VB_FALSE;
  // Done once per request: the flag is cleared even when the default text had to be used, so the
  // camera is not asked again at every frame.
  if (cam.gbolReadRecordTime != 0) {
    std::string text = " ";
    int32_t index = 0, unused = 0;
    const int32_t r = DoMemoryRequest(setBase, Port(), REQ_READ_INFO_TEXT, index, unused, text);
    if (r < 0 || vb::Trim(text).empty()) text = kDefaultTimeText;
    if (FormatTimestamp(TS_PARSE, text, frames.baseDate, 0) == INVALID_TIMESTAMP) {
      FormatTimestamp(TS_PARSE, kDefaultTimeText, frames.baseDate, 0);
    }
    cam.gbolReadRecordTime = vb::VB_FALSE;
  }
  // 4 to 6: the sequence's reference time, read once from its trigger frame,
  // where the camera keeps the layout of its sequences.
  int32_t triggerFrame = 0, sequence = args.sequence;
  bool timeToStore = false;
  if (cam.CamVers.bolLastFrameFlag != 0) {
    int32_t frame = n;
    double time = 0;
    // Nonzero means that no time is stored for this sequence yet, and triggerFrame names the frame
    // to read it from. Otherwise the stored time is taken and no extra transfer is needed.
    if (Trigger().AccessSequenceRefTime(0, frame, sequence, triggerFrame, time) != 0) {
      frames.gReferenceFrame = triggerFrame;
      cam.gbolReadReferenceTime = vb::VB_TRUE;
      timeToStore = true;
    } else {
      cam.CamVers.dblTriggerTime = time;
    }
  }
  // ReadOnce clears the flag when it gets the time, which ends the loop. The second read follows a
  // pause of 100 ms.
  for (int32_t read = 1; cam.gbolReadReferenceTime != 0 && read <= 2; ++read) {
    if (read == 2) KGRAB::SleepLogged(100);
    ReadAndShowFrame(frames.gReferenceFrame, FC_READ_FRAME);
  }
  // Must be cleared even after two failed reads: otherwise ReadOnce would treat a later normal
  // read of the trigger frame as a reference read and return without showing it.
  cam.gbolReadReferenceTime = vb::VB_FALSE;
  if (timeToStore) {
    int32_t frame = n;
    Trigger().AccessSequenceRefTime(1, frame, sequence, triggerFrame, cam.CamVers.dblTriggerTime);
  }
  // 7, 8
  FrameArgs read{args.frame, FC_READ_FRAME, "", "", args.sequence, args.noLabel, 0};
  // The nested read gets its own arguments; the sequence is the one value copied back to the
  // caller.
  const int32_t result = ReadAndShowFrame(read);
  args.sequence = read.sequence;
  frames.gAviFrameInfo.triggerFrameNumber = triggerFrame;
  frames.gAviFrameInfo.sequenceNumber = args.sequence;
  frames.gAviFrameInfo.frameNumber = n;
  frames.gAviFrameInfo.dateTimeText = KGRAB::FormatTimestampNumeric(frames.baseDate, cam.CamVers.dblTriggerTime);
  return result;
}

int32_t ReadFrameRetry(int32_t frame, bool noLabel, int32_t& sequence) {
  int32_t result = 0;
  for (int32_t attempt = 1; attempt <= 2; ++attempt) {
    FrameArgs args{frame, FC_SHOW_FRAME, "", "", sequence, noLabel, 0};
    result = ReadAndShowFrame(args);
    // The second attempt starts from the sequence the first one left, -1 included.
    sequence = args.sequence;
    if (result >= 0 || result == kRequestFailed || SdAutoSaveInModeZero()) break;
    if (attempt == 1) Waits().DoEvents();
  }
  return result;
}

}  // namespace CamControl
