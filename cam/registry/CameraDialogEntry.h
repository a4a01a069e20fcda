#pragma once

// The camera library's windows live in a library of their own,
// libQvCamDialogs.so, which links Qt; this library never does, so that
// headless users and programs with a Qt of their own stay free of it.
// ShowDialog and SelectCamera load the dialogs' library by name on first use
// (beside this library's file, then in the program's folder) and call its
// exported entries. Without Qt's widgets in the process (so without a
// QApplication) the library is not loaded at all: the sheet is then not
// shown (ShowDialog gives 1) and no camera is selected (25).

#include <cstdint>
#include <string>

class QvPropertySheet;

// What the dialogs take from this library.
struct CameraDialogContext {
  std::string applicationName;  // "Tavrel Camera Library": box titles, the per-user values' application
  std::string registryKey;      // the per-user values' maker
  std::string helpFile;         // the library's help file
};

// Runs the sheet modally: 1 (IDOK) when it was closed with OK, 2 (IDCANCEL)
// for any other ending, 0 when it could not be shown. The sheet's last
// active page is set as its window goes. Catches everything.
using RunSheetEntry = uint32_t (*)(const CameraDialogContext& context, QvPropertySheet& sheet);
// The camera selection dialog over the registry's types (filter 0: all),
// preset with `name`: 0 with the chosen type name in `name`; 25 when it
// ended other than with OK or could not be shown. Catches everything.
using SelectCameraEntry = uint32_t (*)(const CameraDialogContext& context, uint32_t filter, std::string& name,
                                       void* parentWindow);

inline constexpr const char* kCameraDialogLibrary = "libQvCamDialogs.so";
inline constexpr const char* kRunSheetEntryName = "QvCamDialogsRunSheet";
inline constexpr const char* kSelectCameraEntryName = "QvCamDialogsSelectCamera";

CameraDialogContext MakeCameraDialogContext();
// The entries; null when the library cannot be used (see above).
RunSheetEntry CameraDialogRunSheet();
SelectCameraEntry CameraDialogSelectCamera();

// ==== test equipment ====
// A test that links the dialogs' objects into its own program (or runs the
// sheet without windows) hands its entries in here; they are then called
// instead of loading the library. Null, the default, loads the library.
// Inert unless a test sets them.
void SetCameraDialogEntries(RunSheetEntry runSheet, SelectCameraEntry selectCamera);
// ==== end test equipment ====
