/*
 * Ties one raw sequence file to RecStream and keeps its state record in memory. The state is
 * loaded when the name is set, the setters change only that copy, and RecStreamClose writes it
 * back with the text header. Reading frames depends on the geometry in the shared RawHeader.
 */
#include "rec/RecStreamClass.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>

#include "Environment.h"
#include "FilesState.h"
#include "flat/FlatApis.h"
#include "rec/HeaderReader.h"
#include "rec/HeaderText.h"
#include "rec/HeaderWriter.h"
#include "rec/RawHeader.h"
#include "rec/RecordFile.h"
#include "vb/VbDate.h"
#include "vb/VbText.h"

namespace {

constexpr int32_t kNoFileName = -1099;
// RecStream's reader status: the file could not be opened, the record is not
// wholly in the file.
constexpr int32_t kReadCannotOpen = -4;

}  // namespace

RecStreamClass::RecStreamClass() : m_created(vb::Now()) {}

RecStreamState RecStreamClass::ReadState() const {
  // Zeroed first, so that whatever a short or missing file does not deliver decodes as zero.
  std::array<uint8_t, RecStreamState::SIZE> bytes{};
  const std::string path = qv::platform::LocalPath(m_fileName).string();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n =
          ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(RecStreamState::OFFSET + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    ::close(fd);
  }
  return RecStreamState::Decode(bytes.data());
}

int32_t RecStreamClass::SetrecstreamFileName(const std::string& strFilename, bool bolWriteRecFile) {
  m_fileName = vb::Trim(strFilename);
  if (m_fileName.empty()) return -1;
  m_state = ReadState();
  // When writing, RawHeader is left alone: it already holds what the saver filled in for the new
  // file.
  if (bolWriteRecFile) return -1;
  int32_t frames = 0;
  const int32_t result = DeclaretionsMod::ChooseRecHeader(m_fileName, frames);
  // The header's sum replaces the count from the state record; if it is 0, the next
  // lFramesRecorded() reads the state record again.
  m_state.lFramesRecorded = frames;
  return result;
}

int32_t RecStreamClass::lFramesRecorded() {
  if (m_state.lFramesRecorded < 1 && !m_fileName.empty()) m_state = ReadState();
  return m_state.lFramesRecorded;
}

void RecStreamClass::PARAM_FRAMES_DATE(const std::string& v) {
  m_state.PARAM_FRAMES_DATE = CutCharacters(v, RecStreamState::DATE_LENGTH);
}

int32_t RecStreamClass::OpenRecStream() {
  const size_t first = m_fileName.find_first_not_of(' ');
  // "a" gives 0 + 1 >= 1 and is refused, "ab" passes.
  if (first == std::string::npos || first + 1 >= m_fileName.size()) return kNoFileName;
  std::error_code ec;
  // The error code overload does not throw on a file system error, and a file that does not exist
  // is no error.
  std::filesystem::remove(qv::platform::LocalPath(m_fileName), ec);
  return DeclaretionsMod::OpenRSFile(m_fileName);
}

int32_t RecStreamClass::RecStreamWrite(const void* lngData, int32_t lngDataLength) {
  return DeclaretionsMod::WriteRS(lngData, lngDataLength);
}

uint32_t RecStreamClass::RingBufferStatus(uint32_t lngWait) { return FlatApis::GetWriteN(lngWait); }

int32_t RecStreamClass::RecStreamClose() {
  // Closing comes first because RecStream holds the file until then; its code is kept while the
  // head area is written.
  const int32_t rc = FlatApis::CloseN();
  DeclaretionsMod::WriteHeader_struct(m_state, m_fileName);
  return rc < 0 ? rc : 0;
}

std::string RecStreamClass::RSretcode2String(int32_t retcode, int16_t langauge) const {
  return DeclaretionsMod::RetcodeText(retcode, langauge);
}

int32_t RecStreamClass::ReadRSFile(int32_t record, const std::string& strRawFileName, const uint8_t*& address) {
  address = nullptr;
  if (strRawFileName.empty()) return -21;
  const RawHeader& h = FilesMod().RawHeader;
  if (h.FrameWidthInPixel < 1 || h.FrameHeightInPixel < 1) return -22;
  // One byte per pixel: 640 x 480 gives 307200 bytes.
  const uint32_t size = static_cast<uint32_t>(h.FrameWidthInPixel) * static_cast<uint32_t>(h.FrameHeightInPixel);
  const std::string path = qv::platform::LocalPath(strRawFileName).string();
  const void* buffer = FlatApis::RecStream_GetRecord(path.c_str(), record, size);
  // Asked right after the read, since it reports on the latest one.
  const int32_t status = FlatApis::RecStream_GetLastReadStatus();
  // Tested before the general case, which would turn this status into -31 as well.
  if (status == kReadCannotOpen) return -20;
  if (status < 0 || buffer == nullptr) return -31;
  address = static_cast<const uint8_t*>(buffer);
  return 0;
}

void RecStreamClass::RSRecStream_FreeRecord() { FlatApis::RecStream_FreeRecord(); }
