#pragma once

#include <cstdint>
#include <string>

// The raw-file playback of the main window: frames of a raw sequence file
// (.rec) or of the camera's SD card read one at a time and shown through
// the frame read-out with the file's geometry, camera type, time base and
// sequence reference time, the main window's labels and frame slider kept
// in step. The frame is named by AutoSaveParam's record number; statuses: 0
// read, -20 no such file, -21 no name, -22 no frame geometry, -31 empty or
// short file. The main window forwards its members of these names. State
// in FramesState and the files module's; user-interface thread only.
namespace RawPlayback {

// The .rec file named by the file dialog's settings; the frame's address
// (0 when nothing was read).
intptr_t GetRawData(int32_t& lngFc);
// Frame AutoSaveParam's record number of `file` (empty: the open file),
// taken into the program with its source's gamma.
intptr_t GetRawDatafromOpenedFile(int32_t& lngFc, const std::string& file = {});
// Opens `file` when it is not the open one, then reads the frame.
intptr_t GetRawData_fromFile(int32_t& lngFc, const std::string& file);
// Shows the frame of the file or card at `address`; the slider follows
// with `setSlider`.
void ShowFrameFromRawData(intptr_t address, bool setSlider);
// One step of playback: reads and shows the current frame.
void GetFromRawData_Show_Free(bool setSlider = true);
// Releases the file's record buffer (kept while the file is the source).
void GetFromRawData_Free();
// With "testraw" on the command line, the text in lblInfo2.
void put_info2(const std::string& text);
// Leaves the raw-data display.
void changeToCameraBild();

}  // namespace RawPlayback
