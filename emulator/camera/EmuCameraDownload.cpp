// The emulated camera's side of a download: erasing a flash area, taking an
// image raw and restarting after an application image.

#include "EmuCamera.h"

namespace nvi {

namespace {

constexpr int64_t kImageSilenceNs = 1000 * kNsPerMs;

enum Area { NONE = 0, FLASH1 = 1, FLASH2 = 2, APPLICATION = 3, TYPE3_FLASH = 4 };

}  // namespace

void EmuCamera::Erase(const EmuCameraCommand& cmd, std::string&, EmuCameraTraceEntry& entry) {
  const bool type3 = row_.type == 3;
  const bool newer = row_.type >= 4 && row_.type <= 7;
  // E works on type 3 alone and the other erase commands on types 4 to 7. A mismatch is flagged in
  // the trace and erases nothing.
  if ((cmd.name == "E" && !type3) || (cmd.name != "E" && !newer)) {
    entry.flags |= kTraceWrongFamily;
    return;
  }
  if (cmd.name == "E")
    erased_ = TYPE3_FLASH;
  else if (cmd.name == "ERASEEPCS1")
    erased_ = FLASH1;
  else if (cmd.name == "ERASEEPCS2")
    erased_ = FLASH2;
  else
    erased_ = APPLICATION;
  parser_.Reset();
  colonHeld_ = false;
  // Counted from the command's own time; max keeps a longer deaf time that is already running.
  deafUntil_ = std::max(deafUntil_, cmd.time + static_cast<int64_t>(download_.eraseMs) * kNsPerMs);
}

bool EmuCamera::ImageMayBegin(char kind) const {
  if (kind == 'e') return erased_ == FLASH1 || erased_ == FLASH2 || erased_ == TYPE3_FLASH;
  // Type 3 takes an 'h' image without an erase; other types need the application area erased
  // first.
  if (kind == 'h') return erased_ == APPLICATION || row_.type == 3;
  return false;
}

// Silence is the sign that an image is over. It is noticed only when this is called, with the
// mutex held, so Images and ErasedArea call it before they answer.
void EmuCamera::EndImageIfSilent(int64_t now) {
  if (!capturing_ || now - lastImageByte_ < kImageSilenceNs) return;
  capturing_ = false;
  EmuDownloadedImage& image = images_.back();
  image.complete = true;
  // The restart is dated from the end of the silence, not from the moment it was noticed: with the
  // last byte at 2 s and a call at 10 s, the deaf time starts at 3 s.
  const int64_t end = lastImageByte_ + kImageSilenceNs;
  // Worked out before erased_ is cleared, as it depends on it.
  const bool application = image.kind == 'h' && erased_ == APPLICATION;
  erased_ = NONE;
  if (!application) return;
  // The new application starts: power-up settings, deaf meanwhile.
  ++restarts_;
  settings_ = row_.powerUp;
  Keep(row_.powerUp);
  parser_.Reset();
  if (!download_.restartVersion.empty()) versionNow_ = download_.restartVersion;
  deafUntil_ = std::max(deafUntil_, end + static_cast<int64_t>(download_.restartMs) * kNsPerMs);
}

std::string EmuCamera::VersionReply() const {
  std::string version = versionNow_.empty() ? row_.version : versionNow_;
  switch (erased_) {
    case FLASH1: {
      const size_t p = version.find("-F");
      // The four characters after -F must all be there to be replaced: 1.0-F2.05 becomes
      // 1.0-F0.00. Otherwise the suffix is appended.
      if (p == std::string::npos || p + 6 > version.size()) return version + "-F0.00";
      return version.replace(p + 2, 4, "0.00");
    }
    case FLASH2:
      version.resize(24, ' ');
      return version;
    case APPLICATION:
      return "BOOT" + version;
    case TYPE3_FLASH:
      // Padding gives replace four characters to overwrite at position 24.
      if (version.size() < 28) version.resize(28, ' ');
      return version.replace(24, 4, "0.00");
    default:
      return version;
  }
}

void EmuCamera::SetDownloadKnobs(const EmuDownloadKnobs& knobs) {
  std::lock_guard<std::mutex> lock(mutex_);
  download_ = knobs;
}

std::vector<std::pair<int64_t, uint8_t>> EmuCamera::ReceivedBytes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}

std::vector<EmuDownloadedImage> EmuCamera::Images() {
  std::lock_guard<std::mutex> lock(mutex_);
  EndImageIfSilent(clock_->Now());
  return images_;
}

int EmuCamera::ErasedArea() {
  std::lock_guard<std::mutex> lock(mutex_);
  EndImageIfSilent(clock_->Now());
  return erased_;
}

int EmuCamera::RestartCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return restarts_;
}

}  // namespace nvi
