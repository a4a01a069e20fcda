/*
 * Collects small helpers for file sizes, the cut range marks, number limits and registry reads.
 * Setting a mark writes the frame into the text boxes of loaded forms and, when it is to be
 * stored, also updates the cut range, the slider selection and the saved parameters. Registry
 * reads go through a replaceable store, and the built-in one finds no values.
 */
#include "SmallRoutines.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QString>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "AppState.h"
#include "Environment.h"
#include "FormControls.h"
#include "display/DisplayHelpers.h"
#include "forms/FormRegistry.h"
#include "frames/FrameRanges.h"
#include "neighbours/CameraControl.h"
#include "neighbours/MainWindow.h"
#include "neighbours/Neighbours.h"
#include "neighbours/RecordingFiles.h"

namespace modGetFileSize {

double GetFileSize(const std::string& strPath) {
  std::filesystem::path file = qv::platform::FromStoredPath(strPath);
  // Opening is a test for read access: a file that exists but cannot be read gives 0, though its
  // size could still be queried.
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  ::close(fd);
  std::error_code ec;
  auto size = std::filesystem::file_size(file, ec);
  return ec ? 0.0 : static_cast<double>(size);
}

}  // namespace modGetFileSize

namespace modPlay {

namespace {

// The text of a box on a loaded form; nothing when the form is not loaded.
void SetBoxText(const char* formName, const char* box, std::optional<int> index, const std::string& text) {
  SetLoadedFormText(formName, box, index, text);
}

}  // namespace

void ShowCutRangeOnSlider() {
  // Both passes read marks and limits afresh, so changes made by events handled at the end of the
  // first pass show in the second.
  for (int pass = 0; pass < 2; ++pass) {
    int32_t a = KGRAB::CutRangeFrom(0), b = KGRAB::CutRangeTo(0);
    // The marks may be in either order, and clamp needs ordered limits. Marks 80 and 20 on a
    // slider from 0 to 50 give start 20, end 50 and a selection length of 30.
    int32_t start = std::min(a, b), end = std::max(a, b);
    int32_t lo = Main().FrameSliderMin(), hi = Main().FrameSliderMax();
    start = std::clamp(start, std::min(lo, hi), std::max(lo, hi));
    end = std::clamp(end, std::min(lo, hi), std::max(lo, hi));
    Main().SetFrameSliderSelection(start, end - start);
    if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents();
  }
}

int32_t SetCutRangeMark(int16_t intMark, int32_t lngFrame, bool bolLimit, bool bolStore) {
  int32_t frame = bolLimit ? KGRAB::LimitToSequenceRange(lngFrame) : lngFrame;
  std::string text = std::to_string(frame);
  // Only marks 0 and 1 are the ends of the cut range; other marks skip this block and have an
  // effect only when bolStore is set. Without bolStore, marks 0 and 1 change just the text in
  // frmFile.
  if (intMark == 0 || intMark == 1) {
    bool start = intMark == 0;
    SetBoxText("frmFile", start ? "txtFrom" : "txtTo", std::nullopt, text);
    if (bolStore) {
      if (start) {
        KGRAB::CutRangeFrom(frame);
      } else {
        KGRAB::CutRangeTo(frame);
      }
      ShowCutRangeOnSlider();
      SetBoxText("frmAVI", start ? "txtStart" : "txtStop", std::nullopt, text);
    }
  }
  if (bolStore) {
    SetBoxText("frmPlay", "txtFrameNr", intMark, text);
    Files().SaveAutoSaveParams();
  }
  return frame;
}

}  // namespace modPlay

namespace CalculateFrameRates {

int32_t CalcFrameTiming(int32_t lngFrameRate, int32_t lngLineLen, int32_t lngDataWidth) {
  return Camera().FitLinesForFrameRate(lngFrameRate, lngLineLen, lngDataWidth);
}

double ClampDouble(double& dblMin, double dblValue, double& dblMax) {
  // The bounds are references, so the caller's own variables are swapped too and are in order
  // afterwards.
  if (dblMin > dblMax) std::swap(dblMin, dblMax);
  // Comparisons with NaN are false, so without this line NaN would pass both limits and be
  // returned.
  if (std::isnan(dblValue)) return dblMin;
  if (dblValue < dblMin) return dblMin;
  if (dblValue > dblMax) return dblMax;
  return dblValue;
}

}  // namespace CalculateFrameRates

std::optional<RegistryValue> RegistryStore::Read(uint32_t, const std::string&, const std::string&) const {
  return std::nullopt;
}

namespace modRegistry {

namespace {

const RegistryStore*& Installed() {
  static const RegistryStore* store = nullptr;
  return store;
}

}  // namespace

// Only the pointer is kept, so the store must outlive its use here; nullptr brings back the
// built-in one.
void SetRegistryStore(const RegistryStore* store) { Installed() = store; }

bool ReadRegistryValue(uint32_t hRoot, const std::string& strKey, const std::string& strValueName,
                       std::string& strResult) {
  static const RegistryStore system;
  const RegistryStore& store = Installed() != nullptr ? *Installed() : system;
  std::optional<RegistryValue> value = store.Read(hRoot, strKey, strValueName);
  // A missing or oversized value clears the result and returns false, while an empty value below
  // gives an empty text and true.
  if (!value || value->data.size() > BUFFER_SIZE) {
    strResult.clear();
    return false;
  }
  std::vector<uint8_t> data = value->data;
  if (data.empty()) {
    strResult.clear();
    return true;
  }
  if (value->type == RegistryValue::REG_SZ) {
    // The text less its terminating NUL; a number keeps all its bytes.
    if (data.back() == 0) data.pop_back();
    strResult.assign(data.begin(), data.end());
  } else if (value->type == RegistryValue::REG_DWORD) {
    strResult = "&h";
    // The bytes are stored lowest first, so they are printed from the back: 78 56 34 12 becomes
    // "&h12345678".
    for (auto it = data.rbegin(); it != data.rend(); ++it) {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02X", *it);
      strResult += hex;
    }
  }
  return true;
}

}  // namespace modRegistry
