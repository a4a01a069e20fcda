#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QPointer>

#include "rec/RawHeader.h"
#include "save/AutoSaveParam.h"
#include "save/RawSaver.h"

// The recording files module's globals, under their own names, in one
// record: the header of the file written or read last, the record-file
// buffers, the sequence tables and the last file. Every form and module of
// the application reads and writes it on the user-interface thread; there is
// no lock. Tests start each case from a fresh record with ResetFilesState().
struct FilesState {
  // RawHeader, and the text header read before it is taken over.
  ::RawHeader RawHeader;
  ::RawHeader gudtRawHeaderRead;

  // Record files: the writer's buffer size and count, and the ring's size in
  // bytes after opening, then in blocks of the last block length.
  int32_t gRecBufferSize = 0x40000;
  int32_t gRecBufferCount = 400;
  int32_t gRecRingFrames = 0;

  // The sequence entries of the recording being saved, and the sequences of
  // the .rec file opened for play-back.
  std::vector<RawSequenceInfo> gaSeqHeaderWork;
  std::vector<RawSequenceInfo> gaRecFileSequences;

  // The .rec file written last and its size when it was last examined.
  std::string gstrLastRecFile;
  double gdblLastRecFileSize = 0;

  // The command line holds "testraw" (set at start): the file functions'
  // trace is written and record files get 200 buffers.
  bool gbolTestRaw = false;

  // The auto-save settings (AutoSaveParam).
  AutoSaveParams AutoSaveParam;

  // The camera's SD-card reader while a card is open (gobjSdCardReader),
  // reached by member name; the SD-card code makes and releases it.
  QPointer<QObject> gobjSdCardReader;
  // ReadSdCardFrame reopens the reader for its retry (bolReopening); the
  // number of the SD-card code's last skipped run-time error.
  bool sdReopening = false;
  int32_t sdCardErr = 0;
  // The numbers of the last skipped errors, oldest first (at most 8).
  std::vector<int32_t> sdCardErrors;
  // The SD-card writing window: the language text numbers its opener sets
  // (caption, status, abort question, the end texts after a long and after a
  // short copy), the window is open, and the result of the last status or
  // abort request (-2 while a status request runs; 0 the copy ended).
  int16_t gSdTextCaption = 0;
  int16_t gSdTextStatus = 0;
  int16_t gSdTextAbortQuestion = 0;
  int16_t gSdTextDoneClose = 0;
  int16_t gSdTextDoneShort = 0;
  bool gSDWritingFormOpen = false;
  int32_t gSDWritingState = 0;

  // The savers: a save to file runs (the main window refuses to close
  // meanwhile), its stop request, writing in blocks of gintMbBlocks MB and
  // the block buffer, frames read during a save are not drawn.
  bool gbolFileSaving = false;
  bool gbolFileAbort = false;
  bool gbolMbBlocks = false;
  int16_t gintMbBlocks = 16;
  std::vector<uint8_t> gabytMbBlock = std::vector<uint8_t>(1);
  bool gbolNoFrameDisplay = false;
  // The take-geometry dialog is open (from its load to its unload).
  bool gSetTakeGeoFormOpen = false;

  // The file dialog: loaded (its controls exist), its last folder, the
  // file-name text set up at load, the source to load from (1 bitmap files,
  // 2 .rec file) and what to save (0 bitmap series, 1 .rec file) as the File
  // menu sets them, True while the menu loads it; the bitmap files' Bayer
  // options and whether the bitmap loaded last has 8 bits per pixel.
  bool gbolfrmFileLoaded = false;
  std::string gstrLastFilePath;
  std::string gstrFileNameStem;
  int32_t gLoadFrameSource = 0;
  int32_t gSaveFrameDestination = 0;
  bool gbolFileDlgFromMenu = false;
  bool gbolBitmapBayer = false;
  int16_t gintBitmapBayerStart = 0;
  bool gbolBitmap8Bit = false;

  // The raw saver of the file dialog's form object (its model owns it in
  // the form's place).
  std::shared_ptr<RawSaver> fileDialogSaver = std::make_shared<RawSaver>();

  // The frame source SelectFrameSource selected last.
  int32_t lastSelectedFrameSource = 0;
};

FilesState& FilesMod();
void ResetFilesState();
