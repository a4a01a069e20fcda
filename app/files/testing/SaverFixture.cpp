/*
 * Puts the raw saver on fakes for its view, clock and free disk space, and gives the cases what
 * they compare its files with. SetUp installs the neighbours before it reaches the saver, then
 * fills the shared App, Cam and FilesMod state for one sequence; a case changes that state
 * afterwards. AutoSave then drives the saver sequence by sequence, OnlyRecFile finds what it
 * wrote, and ExpectedFrames writes the reference bytes.
 */
#include "testing/SaverFixture.h"

#include <fstream>

#include "AppState.h"
#include "CamState.h"
#include "FilesState.h"
#include "neighbours/Neighbours.h"
#include "save/DiskSpace.h"

void SaverFixture::SetUp() {
  FilesFixture::SetUp();
  Neighbours set{&neighbours->camera, &neighbours->main,    &layout,
                 &files,              &memory,             &neighbours->setup,
                 &neighbours->picture, &neighbours->service, &neighbours->profile};
  InstallNeighbours(set);
  Saver().SetView(&boxes);
  Saver().SetClockForTest([this] { return waits->NowMs(); });
  Saver().bSaveFlag = true;
  // freeBytes is read at each call, so a case can fill the disk after SetUp.
  DeclaretionsMod::SetFreeSpaceSourceForTest([this](const std::string&) { return freeBytes; });
  autoFolder = root / "auto";
  AutoSaveParams& p = FilesMod().AutoSaveParam;
  p.giAutoSave = 1;
  p.strAutoSaveDir = autoFolder.string();
  p.strAutoSaveFile = "frames";
  p.strDrive = "C:";
  p.lngFramesBefore = 10;
  p.lngFramesAfter = 10;
  Cam().CamVers.lngSequenceCount = 1;
  App().gaCamParRecords[0].lngFrameRate = 1000;
  App().gstrMsgTitle = "Tachyra";
  App().gaLangText[0][12] = "text12";
  App().gaLangText[0][11] = "text11";
  App().gaLangText[0][63] = " exists.";
  App().gaLangText[0][67] = " Overwrite?";
  App().gaLangText[0][356] = "saved";
  App().gaLangText[0][397] = "no room";
}

void SaverFixture::TearDown() {
  // The source captures this fixture and is set through a free function, so it has to go before
  // the fixture does.
  DeclaretionsMod::SetFreeSpaceSourceForTest({});
  FilesFixture::TearDown();
}

RawSaver& SaverFixture::Saver() { return *FilesMod().fileDialogSaver; }

std::string SaverFixture::ExpectedFrames(const std::vector<int32_t>& numbers) {
  const std::string path = (root / "expected.raw").string();
  // Every call overwrites the same file: a case needing two references must use the first before
  // asking for the second.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  const int32_t width = static_cast<int32_t>(App().gaCamPar(0, CP_LineLen));
  // One byte per pixel: 640 x 480 gives 307200 bytes a frame.
  const int64_t bytes = static_cast<int64_t>(width) * static_cast<int64_t>(App().gaCamPar(0, CP_NumLin));
  for (int32_t n : numbers) {
    const auto frame = CameraMemoryFake::FrameBytes(n, width, bytes);
    out.write(reinterpret_cast<const char*>(frame.data()), static_cast<std::streamsize>(frame.size()));
  }
  return path;
}

std::vector<int32_t> SaverFixture::AutoSave(std::vector<int32_t>* stored) {
  std::vector<int32_t> results;
  App().gLastAction = 7;
  int32_t offset = 0;
  for (int16_t s = 0; s < layout.GetSequenceCount(); ++s) {
    App().gAutoSaveSequence = s;
    int32_t now = -1;
    const int32_t r = Saver().DoRawDataAutoSaveFileActions(0, 100, "", offset, now);
    results.push_back(r);
    if (stored != nullptr) stored->push_back(now);
    // Each call gets the sum of the frames stored before it: after 21 and 21 the third gets 42.
    offset += now;
    // The failing call's result and count are already in the lists, which may thus be shorter than
    // the sequence count.
    if (r < 0) break;
  }
  App().gLastAction = 2;
  return results;
}

std::string SaverFixture::OnlyRecFile(const std::filesystem::path& folder) {
  std::string found;
  int count = 0;
  std::error_code ec;
  // With the error code a missing folder gives an empty loop, and so "", instead of an exception.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (entry.path().extension() == ".rec") {
      found = entry.path().string();
      ++count;
    }
  }
  return count == 1 ? found : std::string();
}
