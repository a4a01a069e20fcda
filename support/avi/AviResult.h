#pragma once

// Results of the movie writer and of the writer library's functions: 0 for
// success, a negative code for every failure.

namespace qv::avi {

enum AviResult : int {
  kAviOk = 0,
  kAviBadArgument = -1,      // a null record, an unknown handle, a bad size or depth
  kAviNoCompressor = -2,     // the handler is not in the compressor list
  kAviFormatRefused = -3,    // the compressor's encoder does not take the frame format
  kAviCannotCreate = -4,     // the file cannot be created
  kAviNoRoom = -5,           // the frame, the index and the trailer no longer fit (free space, file-size limit)
  kAviWriteFailed = -6,      // writing into the file failed
  kAviNotOpen = -7,          // no file is open for the record
  kAviEncodeFailed = -8,     // the encoder refused a frame
  kAviOutOfMemory = -9,
  kAviFrameMismatch = -10,   // the picture handed in does not fit the frame format or the crop
};

}  // namespace qv::avi
