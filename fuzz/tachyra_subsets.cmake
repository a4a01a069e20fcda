# The parts of the application's modules that its readers' fuzz targets call
# (rec_header, image_info, selection); the rest of those modules is windows
# and is not compiled in the fuzz build.
if(TARGET TachyraFiles)
  qv_fuzz_subset(fuzz_tachyra_files FROM TachyraFiles
    FILES FilesState.cpp rec/HeaderReader.cpp rec/HeaderText.cpp rec/HeaderWriter.cpp rec/LegacyHeader.cpp
          rec/RawHeader.cpp rec/RecStreamClass.cpp rec/RecStreamState.cpp rec/RecordFile.cpp save/AutoSave.cpp
          save/DiskSpace.cpp save/FileInfo.cpp save/FileLog.cpp save/PathHelpers.cpp save/RawSaver.cpp
          save/SequenceHeader.cpp)
endif()
if(TARGET TachyraFrames AND TARGET fuzz_tachyra_files)
  qv_fuzz_subset(fuzz_tachyra_frames FROM TachyraFrames
    FILES filters/GammaCorrection.cpp processing/ColumnDetection.cpp processing/DisturbedPixels.cpp
          processing/HotPixels.cpp processing/PixelPreview.cpp readout/FrameExpansion.cpp readout/FramesState.cpp
          readout/GrabberAccess.cpp readout/PixelProcessing.cpp
    REPLACE TachyraFiles fuzz_tachyra_files)
endif()
if(TARGET TachyraTrigger AND TARGET fuzz_tachyra_frames)
  qv_fuzz_subset(fuzz_tachyra_trigger FROM TachyraTrigger
    FILES TriggerState.cpp bar/FrameRanges.cpp bar/SequenceBar.cpp dialogs/DialogModel.cpp dialogs/InfoTextForm.cpp
          dialogs/MesseForm.cpp dialogs/TriggerForm.cpp dialogs/TriggerFormGlintra.cpp layout/LayoutDecoders.cpp
          layout/RecordingLayout.cpp tools/LoadedForm.cpp tools/TriggerTools.cpp
    REPLACE TachyraFiles fuzz_tachyra_files TachyraFrames fuzz_tachyra_frames)
endif()
if(TARGET TachyraSetup)
  qv_fuzz_subset(fuzz_tachyra_setup FROM TachyraSetup
    FILES selection/CameraListBuffer.cpp selection/CameraSelect.cpp selection/GetAdaptesrInfo.cpp
          selection/Module2.cpp)
endif()
