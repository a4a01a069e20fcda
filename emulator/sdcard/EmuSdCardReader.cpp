/*
 * Answers open, read and close commands from a card image on disk, so that a host can use it in
 * place of a real card. Opening loads the folder's settings into one flat map, which the
 * properties and per-sequence questions look up on each call. A read needs a successful open
 * first, then passes the scripted failures and the range check before it copies one frame into
 * memory. Closing drops that frame but keeps the settings, so the properties still answer. The two
 * exported C functions at the end hand the reader to its host.
 */
#include "EmuSdCardReader.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

constexpr int kOk = 1, kNotOpen = -1, kNoFrame = -3, kNoCard = -4, kShortFile = -6, kDefaultFailure = -5;

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// The reads that failed so far, by card folder and frame: a card fails a
// read once however often it is opened again.
std::map<std::string, int>& Failures() {
  // Static, so the counts outlive any one reader and last as long as the process.
  static std::map<std::string, int> failures;
  return failures;
}

const char* const kClassIds[] = {"{ED8C482D-AE9A-4F60-9DF3-ADAA2DC1EFF3}", nullptr};

}  // namespace

// The map is emptied first, so a failed open leaves no settings of an earlier card behind. The
// folder is looked up anew at each open.
bool EmuSdCardReader::LoadImage() {
  m_ini.clear();
  const char* folder = std::getenv("QV_SDCARD_EMU_DIR");
  if (folder == nullptr || *folder == 0) return false;
  m_folder = folder;
  std::ifstream in(m_folder + "/card.ini");
  if (!in) return false;
  std::string line, section;
  while (std::getline(in, line)) {
    // This also strips blanks at the line's end, so a value keeps just those right after its
    // equals sign.
    line = Trim(line);
    if (line.empty() || line[0] == ';') continue;
    if (line.front() == '[' && line.back() == ']') {
      section = line.substr(1, line.size() - 2);
      continue;
    }
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    // A value keeps its blanks, as type names begin with one.
    std::string value = line.substr(equals + 1);
    if (!value.empty() && value.back() == '\r') value.pop_back();
    // "Frames=12" under [Sequence0] is stored as "Sequence0/Frames" with value "12"; a repeated
    // key overwrites the earlier value.
    m_ini[section + "/" + Trim(line.substr(0, equals))] = value;
  }
  return true;
}

QString EmuSdCardReader::Text(const std::string& section, const std::string& key) const {
  auto it = m_ini.find(section + "/" + key);
  return it == m_ini.end() ? QString() : QString::fromStdString(it->second);
}

// The fallback stands in for a missing key; text that is no number gives 0.
int EmuSdCardReader::Number(const std::string& section, const std::string& key, int fallback) const {
  auto it = m_ini.find(section + "/" + key);
  return it == m_ini.end() ? fallback : std::atoi(it->second.c_str());
}

double EmuSdCardReader::Real(const std::string& section, const std::string& key) const {
  auto it = m_ini.find(section + "/" + key);
  return it == m_ini.end() ? 0.0 : std::strtod(it->second.c_str(), nullptr);
}

int EmuSdCardReader::NumberOfFrames() const {
  int frames = 0;
  for (int s = 0; s < NumberofSequences(); ++s) frames += Number("Sequence" + std::to_string(s), "Frames");
  return frames;
}

int EmuSdCardReader::GetFrameCountInSequence(int sequence) {
  return Number("Sequence" + std::to_string(sequence), "Frames");
}

double EmuSdCardReader::GetRefTimeInSequence(int sequence) {
  return Real("Sequence" + std::to_string(sequence), "RefTime");
}

int EmuSdCardReader::GetTriggerFrameNrAbsInSequence(int sequence) {
  return Number("Sequence" + std::to_string(sequence), "TriggerFrame");
}

qlonglong EmuSdCardReader::FramePtr() const {
  return m_frame.empty() ? 0 : static_cast<qlonglong>(reinterpret_cast<intptr_t>(m_frame.data()));
}

int EmuSdCardReader::Read(int frame) {
  if (!m_open) return kNotOpen;
  const int failOnce = Number("Card", "ReadFailsOnce"), failAlways = Number("Card", "ReadFailsAlways");
  int& failed = Failures()[m_folder + "/" + std::to_string(frame)];
  // Checked before the range, so a switch may also name a frame the card lacks. With
  // ReadFailsOnce=3 the first read of frame 3 finds count 0 and fails; the next finds 1 and goes
  // on to the file.
  if ((failAlways != 0 && frame == failAlways) || (failOnce != 0 && frame == failOnce && failed == 0)) {
    ++failed;
    m_lastError = QString("Frame %1 could not be read").arg(frame);
    return Number("Card", "ReadFailStatus", kDefaultFailure);
  }
  if (frame < 1 || frame > NumberOfFrames()) {
    m_lastError = QString("No frame %1 on the card").arg(frame);
    return kNoFrame;
  }
  const size_t size = static_cast<size_t>(FrameWidth()) * static_cast<size_t>(FrameHeight());
  std::vector<uint8_t> bytes(size);
  std::FILE* file = std::fopen((m_folder + "/frames.raw").c_str(), "rb");
  // Frames count from 1: at 4 x 2 pixels, frame 3 starts at byte 16.
  bool ok = file != nullptr && std::fseek(file, static_cast<long>((frame - 1) * size), SEEK_SET) == 0 &&
            std::fread(bytes.data(), 1, size, file) == size;
  if (file != nullptr) std::fclose(file);
  if (!ok) {
    m_lastError = QString("The frames file ends before frame %1").arg(frame);
    return kShortFile;
  }
  // Swapped in after a complete read, so a failed one leaves the previous frame and its address in
  // place.
  m_frame.swap(bytes);
  return kOk;
}

int EmuSdCardReader::KestraSdCardReader(int command, int frame, int mode) {
  (void)mode;
  switch (command) {
    case 0: {
      m_open = false;
      m_frame.clear();
      if (!LoadImage()) {
        m_lastError = "No card image";
        return kNoCard;
      }
      const int status = Number("Card", "OpenStatus", kOk);
      m_lastError = Text("Card", "LastErrorText");
      // A status below 1 refuses later reads, though the settings stay loaded.
      m_open = status >= 1;
      return status;
    }
    case 1:
      return Read(frame);
    case 2:
      m_open = false;
      m_frame.clear();
      return kOk;
    default:
      return kNotOpen;
  }
}

extern "C" __attribute__((visibility("default"))) const char* const* QvComponentClassIds() { return kClassIds; }

extern "C" __attribute__((visibility("default"))) QObject* QvCreateComponent(const char* classId) {
  (void)classId;
  // Created without a parent, so deleting it is up to the caller.
  return new EmuSdCardReader;
}
