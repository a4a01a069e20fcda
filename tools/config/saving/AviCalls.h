#pragma once

// The AVI file and compressor-manager functions the movie writer and the
// movie selection dialog call, as one table: the library's own functions by
// default; a test puts a table of its own in front of them to see what is
// handed over.

#include <cstdint>

#include "AviFile.h"
#include "CompressorManager.h"

namespace tavrel {

struct AviCalls {
  decltype(&qv::avi::AVIFileOpen) fileOpen = &qv::avi::AVIFileOpen;
  decltype(&qv::avi::AVIFileCreateStream) createStream = &qv::avi::AVIFileCreateStream;
  decltype(&qv::avi::AVIMakeCompressedStream) makeCompressedStream = &qv::avi::AVIMakeCompressedStream;
  decltype(&qv::avi::AVIStreamSetFormat) setFormat = &qv::avi::AVIStreamSetFormat;
  decltype(&qv::avi::AVIStreamWrite) write = &qv::avi::AVIStreamWrite;
  decltype(&qv::avi::AVIStreamRelease) releaseStream = &qv::avi::AVIStreamRelease;
  decltype(&qv::avi::AVIFileRelease) releaseFile = &qv::avi::AVIFileRelease;
  decltype(&qv::avi::ICOpen) open = &qv::avi::ICOpen;
  decltype(&qv::avi::ICClose) close = &qv::avi::ICClose;
  decltype(&qv::avi::ICGetInfo) getInfo = &qv::avi::ICGetInfo;
  decltype(&qv::avi::ICSendMessage) sendMessage = &qv::avi::ICSendMessage;
  decltype(&qv::avi::ICCompressorChoose) choose = &qv::avi::ICCompressorChoose;

  // The table in use (the library's unless a test set another).
  static const AviCalls& Current();
  // Puts `calls` in use (null: the library's again). Not locked: set it
  // before any writer works.
  static void Set(const AviCalls* calls);
};

}  // namespace tavrel
