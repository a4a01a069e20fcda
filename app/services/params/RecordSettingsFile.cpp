/*
 * Saves the recording mode and the frame counts around the trigger as labelled lines, and reads
 * them back. Loading converts the bytes to UTF-8, then takes a label and a number in turn and
 * hands each value to the application state or the camera. Because the label decides, the order of
 * lines does not matter. Values are applied as they are read, so those before a malformed line
 * stay in force.
 */
#include "RecordSettingsFile.h"

#include <cctype>
#include <charconv>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "AppState.h"
#include "Environment.h"
#include "TextCodec.h"
#include "log/WriteFailures.h"
#include "neighbours/CameraControl.h"
#include "neighbours/Neighbours.h"

namespace KGRAB {

namespace {

constexpr const char* kFileName = "PaRecSer.DAT";
// The labels are compared whole, so the trailing blank belongs to the key; changing it would make
// existing files unreadable for that value.
constexpr const char* kModeLabel = "Recording mode: ";
constexpr const char* kAfterLabel = "frames after trigger: ";
constexpr const char* kBeforeLabel = "frames before trigger: ";

std::filesystem::path SettingsFile() { return qv::platform::FromStoredPath(App().gstrDataPath) / kFileName; }

// Reads the items of the file one by one the way they were written: a
// quoted text or a bare one, each ended by a comma or the line's end.
class ItemReader {
 public:
  explicit ItemReader(std::string content) : m_s(std::move(content)) {}

  // Also steps over line ends, so blank lines between entries do no harm.
  bool AtEnd() {
    SkipBlanksAndLineEnds();
    return m_pos >= m_s.size();
  }

  // Blanks inside quotes are kept, as the labels need; a bare text loses its trailing ones. There
  // is no escape for a quote, and an unclosed one is malformed.
  std::optional<std::string> Text() {
    SkipBlanks();
    std::string item;
    if (m_pos < m_s.size() && m_s[m_pos] == '"') {
      size_t close = m_s.find('"', m_pos + 1);
      if (close == std::string::npos) return std::nullopt;
      item = m_s.substr(m_pos + 1, close - m_pos - 1);
      m_pos = close + 1;
      SkipBlanks();
    } else {
      size_t end = m_s.find_first_of(",\r\n", m_pos);
      if (end == std::string::npos) end = m_s.size();
      item = m_s.substr(m_pos, end - m_pos);
      while (!item.empty() && item.back() == ' ') item.pop_back();
      m_pos = end;
    }
    if (!EndItem()) return std::nullopt;
    return item;
  }

  // A 32-bit number; anything else in its field is malformed.
  std::optional<int32_t> Number() {
    // Stops at a line end, so a label without a number does not take the next line's text; its
    // field is empty and counts as 0.
    SkipBlanks();
    size_t end = m_s.find_first_of(",\r\n", m_pos);
    if (end == std::string::npos) end = m_s.size();
    std::string field = m_s.substr(m_pos, end - m_pos);
    while (!field.empty() && field.back() == ' ') field.pop_back();
    m_pos = end;
    if (!EndItem()) return std::nullopt;
    if (field.empty()) return 0;
    int64_t value = 0;
    const char* first = field.data();
    // from_chars does not accept a leading plus sign, so it is stepped over.
    if (*first == '+') ++first;
    auto [ptr, ec] = std::from_chars(first, field.data() + field.size(), value);
    // The whole field must be used up: "12" is accepted, "12x" is not.
    if (ec != std::errc() || ptr != field.data() + field.size()) return std::nullopt;
    // Parsed in 64 bits so that a number beyond 32 bits is refused here instead of being cut.
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(value);
  }

 private:
  void SkipBlanks() {
    while (m_pos < m_s.size() && (m_s[m_pos] == ' ' || m_s[m_pos] == '\t')) ++m_pos;
  }
  void SkipBlanksAndLineEnds() {
    while (m_pos < m_s.size() && std::isspace(static_cast<unsigned char>(m_s[m_pos]))) ++m_pos;
  }
  // An item ends at a comma (taken), a line end or the file's end.
  bool EndItem() {
    if (m_pos >= m_s.size()) return true;
    if (m_s[m_pos] == ',') {
      ++m_pos;
      return true;
    }
    // The line end is left in place for AtEnd to skip; any other character here, such as text
    // after a closing quote, makes the item malformed.
    return m_s[m_pos] == '\r' || m_s[m_pos] == '\n';
  }

  std::string m_s;
  size_t m_pos = 0;
};

}  // namespace

void SaveRecordSettingsFile() {
  std::string content = std::string("\"") + kModeLabel + "\"," + std::to_string(App().gintRecordingMode) + "\r\n" +
                        "\"" + kAfterLabel + "\"," + std::to_string(Camera().TrailerCount()) + "\r\n" + "\"" +
                        kBeforeLabel + "\"," + std::to_string(Camera().FramesBeforeTrigger()) + "\r\n";
  KGRAB::WriteSettingsBytes(SettingsFile().string(), content);
}

// A number after an unknown label is read and dropped, which keeps label and number in step.
void LoadRecordSettingsFile() {
  std::ifstream in(SettingsFile(), std::ios::binary);
  if (!in) return;
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ItemReader reader(qv::platform::Cp1252ToUtf8(content));
  while (!reader.AtEnd()) {
    std::optional<std::string> label = reader.Text();
    if (!label) return;
    std::optional<int32_t> value = reader.Number();
    if (!value) return;
    if (*label == kModeLabel) {
      // Keeps the low 16 bits: 70000 becomes 4464.
      App().gintRecordingMode = static_cast<int16_t>(static_cast<uint32_t>(*value) & 0xFFFF);
    } else if (*label == kBeforeLabel) {
      // A negative count is taken as 0.
      Camera().SetFramesBeforeTrigger(*value < 0 ? 0 : *value);
    } else if (*label == kAfterLabel) {
      Camera().SetTrailerCount(*value < 0 ? 0 : *value);
    }
  }
}

}  // namespace KGRAB
