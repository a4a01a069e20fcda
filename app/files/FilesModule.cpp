#include "FilesModule.h"

#include "FilesState.h"
#include "save/AutoSave.h"
#include "save/FrameSources.h"

int16_t FilesModule::AutoSaveMode() const { return FilesMod().AutoSaveParam.giAutoSave; }

void FilesModule::SaveAutoSaveParams() { modAutoSave::SaveAutoSaveParams(ASK_ALL); }

std::string FilesModule::RawFixedInfo() const { return FilesMod().RawHeader.CompleteFixedInfoPart; }

std::string FilesModule::RawInfoText() const { return FilesMod().RawHeader.InfoText; }

bool FilesModule::RawIrigB() const { return FilesMod().RawHeader.IrigBEnabled; }

void FilesModule::SelectFrameSource(int32_t source) { DeclaretionsMod::SelectFrameSource(source); }
