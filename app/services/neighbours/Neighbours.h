#pragma once

class CameraControl;
class FrameReadout;
class MainWindow;
class IPictureView;
class ProfileWindow;
class RecordingFiles;
class ServiceTools;
class SetupDialogs;
class TriggerDialog;

// The modules of the application that the services call but do not build,
// each behind one interface. The application installs the real ones as they
// are made; tests install recording fakes. A slot left empty answers with
// the interface's defaults. User-interface thread only.
struct Neighbours {
  CameraControl* camera = nullptr;
  MainWindow* main = nullptr;
  TriggerDialog* trigger = nullptr;
  RecordingFiles* files = nullptr;
  FrameReadout* frames = nullptr;
  SetupDialogs* setup = nullptr;
  IPictureView* picture = nullptr;
  ServiceTools* service = nullptr;
  ProfileWindow* profile = nullptr;
};

// The installed neighbours (never null: empty slots give the defaults).
CameraControl& Camera();
MainWindow& Main();
TriggerDialog& Trigger();
RecordingFiles& Files();
FrameReadout& Frames();
SetupDialogs& Setup();
IPictureView& Picture();
ServiceTools& Service();
ProfileWindow& Profile();

// Installs a set; the caller keeps the objects alive while installed.
void InstallNeighbours(const Neighbours& neighbours);

// The picture slot alone, for the main window, whose picture control comes
// and goes while the other neighbours stay: SeatPicture puts `picture` into
// the slot when it is empty (a picture installed there keeps its place);
// UnseatPicture empties the slot when it holds `picture`.
void SeatPicture(IPictureView& picture);
void UnseatPicture(const IPictureView& picture);
