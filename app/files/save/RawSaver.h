#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "frames/PlayListStep.h"

class RecStreamClass;

// The file dialog's boxes and controls that the raw saver reads and drives:
// the range boxes txtFrom and txtTo, the file-name text txtSearchSpec, the
// extension box txtFileExtension, the option optFromTo, the label
// lblCompFile and the progress bar pgbWriteRaw. The dialog implements it;
// the default is a dialog with empty boxes and range mode.
class RawSaverView {
 public:
  virtual ~RawSaverView() = default;
  virtual std::string FromText() const { return {}; }
  virtual std::string ToText() const { return {}; }
  virtual std::string SearchSpecText() const { return {}; }
  virtual std::string FileExtensionText() const { return {}; }
  virtual bool FromToSelected() const { return true; }
  virtual void SetCompFileCaption(const std::string& caption) { (void)caption; }
  virtual void SetProgressRange(int32_t minimum, int32_t maximum) { (void)minimum, (void)maximum; }
  virtual int32_t ProgressMax() const { return 0; }
  virtual void SetProgressValue(int32_t value) { (void)value; }
  virtual bool ProgressVisible() const { return false; }
  virtual void SetProgressVisible(bool visible) { (void)visible; }
};

// Saves a recording from camera memory into one raw sequence file: the
// auto-save after a recording (one call per recorded sequence, all into one
// file named with the date and time of the save) and the file dialog's raw
// save (a frame range or the play list). Frames come through the frame
// read-out, are written through the record file class into RecStream's ring
// (singly or gathered into blocks), and the header is written when the file
// is closed. It belongs to the file dialog's model, which offers its methods
// as the form's. User-interface thread only; it yields to the message loop
// once per frame and while the ring drains.
class RawSaver {
 public:
  RawSaver();
  ~RawSaver();
  RawSaver(const RawSaver&) = delete;
  RawSaver& operator=(const RawSaver&) = delete;

  // The dialog whose boxes are read (nullptr: an empty one).
  void SetView(RawSaverView* view) { m_view = view; }
  RawSaverView* View() const { return m_view; }

  // iCommand 0: auto-save of sequence gAutoSaveSequence; else the file
  // dialog's save. Clears the current source's gamma switch meanwhile, so
  // that frames are stored without the display's gamma table.
  int32_t DoRawDataAutoSaveFileActions(int32_t iCommand, int16_t LetFreeDiskSpace, const std::string& strFilename,
                                       int32_t lngStartFrameOffset, int32_t& lngActRingFrameStored);
  // The save itself: 0 done (also when the operator would not overwrite), 1
  // auto-save stored but less than LetFreeDiskSpace MB stay free, -1 the
  // file could not be opened or written (said in a box), -3 no room,
  // -1200 a frame could not be read, another negative value the dialog's
  // frames-fit test.
  int32_t DoRawDataAutoSaveFile(int32_t iCommand, int16_t LetFreeDiskSpace, const std::string& strFilename,
                                int32_t lngStartFrameOffset, int32_t& lngActRingFrameStored);
  // True when the extension box holds ".rec" (any case).
  bool SaveFromCameratoRaw() const;

  // The dialog saves (True) or loads.
  bool bSaveFlag = false;
  // Frames written into the current file so far; the dialog sets it to 0
  // before its save.
  int32_t mlngFramesStored = 0;
  // The play-list cursor of list mode.
  PlayListCursor mudtFrameListState;

  // Test equipment: the milliseconds clock of the elapsed times (the
  // steady clock unless set).
  void SetClockForTest(std::function<int64_t()> nowMs) { m_nowMs = std::move(nowMs); }

 private:
  struct Run;
  int64_t NowMs() const;
  void Finish(Run& run);
  void CloseFile(Run& run);
  void DrainRing(Run& run);
  void CutAfterLastWholeFrame(Run& run);
  int32_t WriteBlock(Run& run, const void* source, int32_t frames, int32_t frame);

  RawSaverView* m_view = nullptr;
  std::unique_ptr<RecStreamClass> mobjRecFile;
  std::function<int64_t()> m_nowMs;
};
