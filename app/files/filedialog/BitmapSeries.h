#pragma once

#include <cstdint>
#include <string>

#include "frames/PlayListStep.h"

class FileDialog;

// The file dialog's bitmap series: saves a range or the play list of the
// current frame source as one bitmap file per frame through the picture
// control, loads a series as the frame source "bitmap files", and names
// frame N of the series loaded last. It keeps the series' stem, extension
// and folder between calls, as the form did. Widget-free; it reads the
// dialog's boxes. User-interface thread only.
class BitmapSeries {
 public:
  explicit BitmapSeries(FileDialog& dialog) : m_dialog(dialog) {}

  // Command 1: save (the dialog saves) or load a series; command 2: the
  // file name of frame lngFrame of the loaded series into strFilename.
  // 0 done, stopped or nothing to do; 2 a load given up after a missing
  // file. LetFreeDiskSpace is not used.
  int16_t DoFileActions(int32_t iCommand, int16_t LetFreeDiskSpace, int32_t lngFrame, std::string& strFilename);

  // folder + "/" + stem + the number by `format` + extension, the folder
  // taken as a local path.
  static std::string FileName(const std::string& folder, const std::string& stem, int32_t frame,
                              const std::string& format, const std::string& extension);

  std::string mstrBmpStem;
  std::string mstrBmpExtension;
  std::string mstrBmpFolder;
  PlayListCursor mudtFrameListState;

 private:
  struct Call;
  // The next frame of the call; false when there is none.
  bool NextFrame(Call& call);
  void StoreSeriesSettings(Call& call);
  // The frame read and shown by the current source; its result code.
  int32_t ReadFrame(Call& call);
  // 0 the next frame follows, 1 skip it, 2 the save stops.
  int SaveFrame(Call& call);
  // True when the series was loaded (the call ends), false for the next
  // frame; result 2 when the operator gave up.
  bool LoadFrame(Call& call, std::string& strFilename);
  void EndOfCommand(Call& call);
  // The end text of a save in lblCompFile, and a box when it ended short.
  void ShowOutcome(Call& call);

  FileDialog& m_dialog;
};
