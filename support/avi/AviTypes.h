#pragma once

// The records and constants of the AVI file functions and the compressor
// manager as the configuration tool calls them (AviFile.h,
// CompressorManager.h). Field names and values are the ones its callers pass;
// pointers and handles are pointer-sized on this host, so the records are
// not the 32-bit layouts (nothing stores them in a file).

#include <cstdint>

namespace qv::avi {

using FOURCC = uint32_t;
using HRESULT = int32_t;

// "abcd" as the little-endian code whose first byte is 'a'.
constexpr FOURCC MakeFourCC(char a, char b, char c, char d) {
  return static_cast<uint32_t>(static_cast<uint8_t>(a)) | (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8) |
         (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16) | (static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24);
}

constexpr FOURCC streamtypeVIDEO = MakeFourCC('v', 'i', 'd', 's');
constexpr FOURCC ICTYPE_VIDEO = MakeFourCC('v', 'i', 'd', 'c');
// The uncompressed choice.
constexpr FOURCC kHandlerDIB = MakeFourCC('D', 'I', 'B', ' ');
constexpr uint32_t BI_RGB = 0;

// A device-independent bitmap's header: 40 bytes, rows bottom up when the
// height is positive, each row padded to a multiple of 4 bytes.
struct BITMAPINFOHEADER {
  uint32_t biSize = 40;
  int32_t biWidth = 0;
  int32_t biHeight = 0;
  uint16_t biPlanes = 1;
  uint16_t biBitCount = 0;
  uint32_t biCompression = BI_RGB;
  uint32_t biSizeImage = 0;
  int32_t biXPelsPerMeter = 0;
  int32_t biYPelsPerMeter = 0;
  uint32_t biClrUsed = 0;
  uint32_t biClrImportant = 0;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct RECT {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

// The description of a stream made in a file.
struct AVISTREAMINFO {
  FOURCC fccType = 0;
  FOURCC fccHandler = 0;
  uint32_t dwFlags = 0;
  uint32_t dwCaps = 0;
  uint16_t wPriority = 0;
  uint16_t wLanguage = 0;
  uint32_t dwScale = 0;
  uint32_t dwRate = 0;
  uint32_t dwStart = 0;
  uint32_t dwLength = 0;
  uint32_t dwInitialFrames = 0;
  uint32_t dwSuggestedBufferSize = 0;
  uint32_t dwQuality = 0;
  uint32_t dwSampleSize = 0;
  RECT rcFrame;
  uint32_t dwEditCount = 0;
  uint32_t dwFormatChangeCount = 0;
  char szName[64] = {};
};

constexpr uint32_t AVICOMPRESSF_INTERLEAVE = 0x1;
constexpr uint32_t AVICOMPRESSF_DATARATE = 0x2;
constexpr uint32_t AVICOMPRESSF_KEYFRAMES = 0x4;
constexpr uint32_t AVICOMPRESSF_VALID = 0x8;

// How a compressing stream compresses.
struct AVICOMPRESSOPTIONS {
  FOURCC fccType = 0;
  FOURCC fccHandler = 0;
  uint32_t dwKeyFrameEvery = 0;
  uint32_t dwQuality = 0;
  uint32_t dwBytesPerSecond = 0;
  uint32_t dwFlags = 0;
  void* lpFormat = nullptr;
  uint32_t cbFormat = 0;
  void* lpParms = nullptr;
  uint32_t cbParms = 0;
  uint32_t dwInterleaveEvery = 0;
};

class Compressor;
using HIC = Compressor*;

constexpr uint32_t ICMF_COMPVARS_VALID = 0x1;

// A compressor choice: the compressor chosen, its handle (opened by the
// choice) and its quality 0..10000.
struct COMPVARS {
  int32_t cbSize = 0;
  uint32_t dwFlags = 0;
  HIC hic = nullptr;
  FOURCC fccType = 0;
  FOURCC fccHandler = 0;
  void* lpbiIn = nullptr;
  void* lpbiOut = nullptr;
  void* lpBitsOut = nullptr;
  void* lpBitsPrev = nullptr;
  int32_t lFrame = 0;
  int32_t lKey = 0;
  int32_t lDataRate = 0;
  int32_t lQ = 0;
  int32_t lKeyCount = 0;
  void* lpState = nullptr;
  int32_t cbState = 0;
};

// What a compressor says about itself; the texts are wide characters.
struct ICINFO {
  uint32_t dwSize = 0;
  FOURCC fccType = 0;
  FOURCC fccHandler = 0;
  uint32_t dwFlags = 0;
  uint32_t dwVersion = 0;
  uint32_t dwVersionICM = 0;
  char16_t szName[16] = {};
  char16_t szDescription[128] = {};
  char16_t szDriver[128] = {};
};

// Open modes, messages and answers of the compressor manager.
constexpr uint32_t ICMODE_COMPRESS = 1;
constexpr uint32_t ICMODE_QUERY = 4;
constexpr uint32_t ICM_USER = 0x4000;
constexpr uint32_t ICM_COMPRESS_QUERY = ICM_USER + 6;
constexpr intptr_t ICERR_OK = 0;
constexpr intptr_t ICERR_UNSUPPORTED = -1;
constexpr intptr_t ICERR_BADFORMAT = -2;
constexpr intptr_t ICERR_BADHANDLE = -8;
constexpr uint32_t ICMF_CHOOSE_KEYFRAME = 0x1;
constexpr uint32_t ICMF_CHOOSE_DATARATE = 0x2;
constexpr uint32_t ICMF_CHOOSE_PREVIEW = 0x4;
constexpr uint32_t ICMF_CHOOSE_ALLCOMPRESSORS = 0x8;

// File open modes.
constexpr uint32_t OF_READ = 0x0;
constexpr uint32_t OF_WRITE = 0x1;
constexpr uint32_t OF_CREATE = 0x1000;

// Results of the file functions: 0 or a negative code.
constexpr HRESULT AVIERR_OK = 0;
constexpr HRESULT MakeAviError(int32_t code) {
  return static_cast<HRESULT>(0x80040000u | static_cast<uint32_t>(0x4000 + code));
}
constexpr HRESULT AVIERR_UNSUPPORTED = MakeAviError(101);
constexpr HRESULT AVIERR_BADFORMAT = MakeAviError(102);
constexpr HRESULT AVIERR_MEMORY = MakeAviError(103);
constexpr HRESULT AVIERR_INTERNAL = MakeAviError(104);
constexpr HRESULT AVIERR_BADFLAGS = MakeAviError(105);
constexpr HRESULT AVIERR_BADPARAM = MakeAviError(106);
constexpr HRESULT AVIERR_BADSIZE = MakeAviError(107);
constexpr HRESULT AVIERR_BADHANDLE = MakeAviError(108);
constexpr HRESULT AVIERR_FILEREAD = MakeAviError(109);
constexpr HRESULT AVIERR_FILEWRITE = MakeAviError(110);
constexpr HRESULT AVIERR_FILEOPEN = MakeAviError(111);
constexpr HRESULT AVIERR_COMPRESSOR = MakeAviError(112);
constexpr HRESULT AVIERR_NOCOMPRESSOR = MakeAviError(113);
constexpr HRESULT AVIERR_READONLY = MakeAviError(114);
constexpr HRESULT AVIERR_NODATA = MakeAviError(115);
constexpr HRESULT AVIERR_BUFFERTOOSMALL = MakeAviError(116);
constexpr HRESULT AVIERR_CANTCOMPRESS = MakeAviError(117);
constexpr HRESULT AVIERR_ERROR = MakeAviError(199);

}  // namespace qv::avi
