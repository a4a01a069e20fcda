// ShowDialog's and SelectCamera's way to the dialogs' library (see
// CameraDialogEntry.h).

#include "CameraDialogEntry.h"

#include <atomic>
#include <mutex>

#include "CCamLibApp.h"
#include "DialogLibrary.h"

namespace {

std::atomic<RunSheetEntry> g_testRunSheet{nullptr};
std::atomic<SelectCameraEntry> g_testSelectCamera{nullptr};

// The entry `name` of the dialogs' library, looked up once into `kept`; the
// library stays loaded for the rest of the process.
void* Entry(const char* name, void*& kept) {
  if (!qv::platform::WidgetsLoaded()) return nullptr;
  static std::mutex mutex;
  std::lock_guard<std::mutex> lock(mutex);
  if (kept == nullptr)
    kept = qv::platform::LoadEntryBeside(reinterpret_cast<const void*>(&MakeCameraDialogContext),
                                         kCameraDialogLibrary, name);
  return kept;
}

}  // namespace

CameraDialogContext MakeCameraDialogContext() {
  const CCamLibApp& app = CCamLibApp::Instance();
  CameraDialogContext context;
  context.applicationName = app.GetAppName();
  context.registryKey = app.GetRegistryKey();
  context.helpFile = app.GetHelpFilePath();
  return context;
}

RunSheetEntry CameraDialogRunSheet() {
  if (RunSheetEntry test = g_testRunSheet.load()) return test;
  static void* kept = nullptr;
  return reinterpret_cast<RunSheetEntry>(Entry(kRunSheetEntryName, kept));
}

SelectCameraEntry CameraDialogSelectCamera() {
  if (SelectCameraEntry test = g_testSelectCamera.load()) return test;
  static void* kept = nullptr;
  return reinterpret_cast<SelectCameraEntry>(Entry(kSelectCameraEntryName, kept));
}

void SetCameraDialogEntries(RunSheetEntry runSheet, SelectCameraEntry selectCamera) {
  g_testRunSheet = runSheet;
  g_testSelectCamera = selectCamera;
}
