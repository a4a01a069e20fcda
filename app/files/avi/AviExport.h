#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "AviWriterOptions.h"
#include "SaveOutcome.h"
#include "avi/AviMetadata.h"
#include "frames/PlayListStep.h"

// The AVI export dialog's controls and procedures that an export run reads
// and sets; the dialog's model implements it (tests a recording fake).
class AviExportHost {
 public:
  virtual ~AviExportHost() = default;
  virtual std::string FileNameText() const = 0;  // txtAVIFileName
  virtual void SetFileNameText(const std::string& text) = 0;
  virtual std::string StartText() const = 0;  // txtStart
  virtual std::string StopText() const = 0;   // txtStop
  virtual int32_t Percent() const = 0;        // sldPercent, 1..100
  virtual bool ListSelected() const = 0;      // optList
  virtual bool ShowFramesChecked() const = 0;       // chkAviDisplay
  virtual bool ChangeDirectionChecked() const = 0;  // chkChangeDirection
  virtual std::string FrameRateText() const = 0;    // cmbFramerate
  virtual std::string CodecFourCCCaption() const = 0;  // lblCodecFourCC
  virtual std::string DescriptionCaption() const = 0;  // lblDescription
  virtual void SetProgressCaption(const std::string& caption) = 0;  // lblProgress
  virtual void SetTimeLeftCaption(const std::string& caption) = 0;  // lblTimeLeft
  virtual void SetProgressMin(int32_t value) = 0;                   // pgbAVI
  virtual void SetProgressMax(int32_t value) = 0;
  virtual void SetProgressValue(int32_t value) = 0;
  virtual int32_t ProgressMin() const = 0;
  virtual int32_t ProgressMax() const = 0;
  virtual void SetFromToProcessing(int16_t state, const std::string& text) = 0;
  virtual void ShowInfo() = 0;
  // InitRoiImage: the region's size and crop into the options record.
  virtual int32_t InitRoiImage() = 0;
  virtual void SaveAviDialogSettings() = 0;
  // Lets the window system deliver pending events.
  virtual void PumpEvents() = 0;
  // Seconds since midnight.
  virtual double Now() const = 0;
  // The program ends (after KGRAB::ExitApplication, when the main window
  // was closed during a run).
  virtual void EndProgram() = 0;
};

// The AVI export run of the export dialog, widget-free: DoMakeAviNow (checks,
// estimate, start and end of a run), WriteAviFrames (counting and the frame
// loop), SetAVIBitmapInfo and SetFileNameBuffer over the writer library's
// options record, which libAVI2LIB.so's eight functions take (bound by name
// at their first call). One per dialog; user-interface thread only. The
// globals gAviCancel, gAviExportRunning and gAviRoiId are AviExportGlobals().
class AviExport {
 public:
  explicit AviExport(AviExportHost& host) : m_host(host) {}

  void DoMakeAviNow(bool bolNoQuestion);
  int32_t WriteAviFrames(int16_t intMode, int32_t lngStart, int32_t lngStop, double dblPercent, bool bolList,
                         int32_t& lngLastFrame);
  void SetAVIBitmapInfo();
  void SetFileNameBuffer(const std::string& text);

  // The time-left text of r seconds: "> h h" past 8 hours, else h:mm:ss.
  static std::string TimeLeftText(double seconds);
  // The output name of a typed name: trimmed, the extension of its file
  // part replaced by ".avi".
  static std::string AviFileName(const std::string& typed);

  // Test equipment: the size the run sees of the finished file, in place of
  // the file system's (an empty function gives it back). Inert.
  static void SetFileSizeForTest(std::function<double(const std::string& path)> size);

  qv::avi::AviWriterOptions opt;
  std::array<uint8_t, 2001> FileNameBuffer{};
  AviIniData aviIniData;
  PlayListCursor playList;
  bool writing = false;
  bool busy = false;
  // The last run's frames asked for and written, and whether its AVI was
  // closed whole.
  qv::ui::SaveOutcome outcome;
  bool closedWhole = false;

 private:
  AviExportHost& m_host;
};

struct AviExportGlobals {
  int32_t gAviCancel = 0;          // 2 running, 1 cancelled, 0 stopped by a closing window
  bool gAviExportRunning = false;  // WriteAviFrames is writing
  int32_t gAviRoiId = 0;           // the export's region on the picture (0 none)
};
AviExportGlobals& AviGlobals();
