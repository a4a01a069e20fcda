#include "program/ProgramForms.h"

#include "AboutView.h"
#include "ADConvParamsView.h"
#include "CamControlServices.h"
#include "CameraSetupServices.h"
#include "CameraSetupView.h"
#include "FilesModule.h"
#include "ServiceToolsServices.h"
#include "SettingsView.h"
#include "TriggerModule.h"
#include "adjust/AdjustCamParView.h"
#include "deadpix/DetectDeadPixView.h"
#include "dialogs/InfoTextForm.h"
#include "dialogs/MesseForm.h"
#include "dialogs/ToolDialogViews.h"
#include "dialogs/TriggerForm.h"
#include "dialogs/TriggerFormView.h"
#include "download/WriteFileToCameraView.h"
#include "endurance/TestLoopView.h"
#include "factory/FactoryDefaultView.h"
#include "filters/frmFilterQuadmode.h"
#include "filters/frmGammaCorrection.h"
#include "filters/frmXHair.h"
#include "log/LogWindowView.h"
#include "play/frmPlay.h"
#include "plot/frmMeasure.h"
#include "plot/frmPlot.h"
#include "readout/FrameReadoutModule.h"
#include "selection/AdapterSelectView.h"
#include "selection/CameraSelectView.h"
#include "window/frmMain.h"

// The members are made in this order and go in the reverse one: the
// modules first, the forms that call them after.
struct ProgramForms::Parts {
  CamControlServices camera;
  FrameReadoutModule frames;
  FilesModule files;  // frmFile, frmAVI, frmSetTakeGeo
  TriggerModule trigger;
  ServiceToolsServices service;

  // The trigger module's dialogs over their models.
  TriggerFormView triggerForm{frmTrigger()};
  MesseFormView messeForm{frmMesse()};
  InfoTextFormView infoTextForm{frmInfotext()};

  // The frame read-out's dialogs.
  frmPlay play;
  frmFilterQuadmode filterQuadmode;
  frmGammaCorrection gammaCorrection;
  frmXHair crossHair;
  frmPlot plot;
  frmMeasure measure;

  // The setup dialogs.
  AdapterSelectForm adapterSelect;
  CameraSelectForm cameraSelect;
  CameraSetupForm cameraSetup;
  CameraSetupServices setup{cameraSetup};
  SettingsForm settings;
  ADConvParamsForm adConvParams;
  AboutForm about;

  // The service tools.
  WriteFileToCameraForm writeFileToCamera;
  FactoryDefaultForm factoryDefault;
  AdjustCamParForm adjustCamPar;
  DetectDeadPixForm detectDeadPix;
  TestLoopForm testLoop;

  LogWindowForm log;
};

ProgramForms::ProgramForms(frmMain& mainWindow) : m_main(mainWindow), m_parts(std::make_unique<Parts>()) {}

ProgramForms::~ProgramForms() = default;

Neighbours ProgramForms::AsNeighbours() {
  Neighbours n;
  n.camera = &m_parts->camera;
  n.main = &m_main;
  n.frames = &m_parts->frames;
  n.files = &m_parts->files;
  n.trigger = &m_parts->trigger;
  n.setup = &m_parts->setup;
  // Pictor1 takes its seat itself while the window shows its control.
  n.picture = m_main.HasPictor() ? &m_main.Pictor1() : nullptr;
  n.service = &m_parts->service;
  n.profile = &m_parts->plot;
  return n;
}
