/*
 * Supplies the look-up table page with names for its eight inputs, from a description file or else
 * from built-in lists, and checks program text with the pulse generator parser. ReadDescription
 * decides which names ListItems and InitialSelection use.
 */
#include "QvGPIOLookUp.h"

#include "QvCameraInterface.h"
#include "QvPulseGeneratorParser.h"

QvGPIOLookUp::QvGPIOLookUp(QvCameraInterface* camera) : QvPropertyPage(TEMPLATE_ID, "GPIO Look-up Table", camera) {}

// The module and version members must be set first, as they form the identity passed to the
// reader.
void QvGPIOLookUp::ReadDescription(const std::string& file) {
  GpioDescription::Identity identity{m_moduleId, m_subModuleId, m_versionMajor, m_versionMinor};
  m_names = GpioDescription::Read(file.empty() ? GpioDescription::DefaultFile() : file, identity);
}

std::string QvGPIOLookUp::ToCrLf(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Only a bare line feed gains a carriage return, so converting twice changes nothing. Testing
    // i == 0 first avoids reading before the text.
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

const std::vector<std::string>& QvGPIOLookUp::BuiltInEntries(int input) {
  static const std::vector<std::string> entries[8] = {
      {"GPIO Input 0", "CameraLink Frame Valid"},
      {"GPIO Input 1", "CameraLink Line Valid"},
      {"GPIO Input 2", "GPIO Control 3"},
      {"GPIO Input 3", "GPIO Control 2"},
      {"GPIO Control 1", "Camera Link Data Valid"},
      {"GPIO Control 0", "Camera Link Spare"},
      {"Pulse Generator 1 Output"},
      {"Pulse Generator 0 Output"},
  };
  // The mask keeps the index within the eight lists: 9 reads list 1.
  return entries[input & 7];
}

std::vector<std::string> QvGPIOLookUp::ListItems(int input) const {
  if (!m_names.labelsLoaded) return BuiltInEntries(input);
  std::vector<std::string> items;
  for (const std::string& label : m_names.labels[static_cast<size_t>(input & 7)]) {
    if (!label.empty()) items.push_back(label);
  }
  return items;
}

// The built-in lists too start on the device's source: a list without
// selection would send 255, which the device refuses.
int32_t QvGPIOLookUp::InitialSelection(int input) const {
  const int32_t source = m_deviceSource[input & 7];
  if (m_names.labelsLoaded) return source;
  // Inputs 6 and 7 have one entry, so a source of 1 there gives -1, no selection.
  return source >= 0 && static_cast<size_t>(source) < BuiltInEntries(input).size() ? source : -1;
}

bool QvGPIOLookUp::IsValidProgram(const std::string& text) {
  // A fresh parser for each call keeps one check from affecting the next.
  QvPulseGeneratorParser parser;
  return parser.Parse(text.c_str()) == 0;
}

bool QvGPIOLookUp::OnOK() { return GetCamera()->OnApply(this) == 0; }
