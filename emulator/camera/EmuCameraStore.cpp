/*
 * Saves camera settings as text lines and reads them back. EachField names the fields once and
 * hands each to a visitor: Writer prints it, Reader fills it from the parsed lines. Both pick the
 * format by the field's type at compile time, so the two directions stay in step.
 */
#include "EmuCameraStore.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <type_traits>
#include <vector>

namespace nvi {

namespace {

// Every field of the settings, once, for both directions.
template <typename Settings, typename Visitor>
void EachField(Settings& s, Visitor&& v) {
  // The names are the keys in the file. After a rename, the line in an existing store is ignored
  // and the field keeps its earlier value.
  v("reg", s.reg);
  v("amp", s.amp);
  v("clock1", s.clock1);
  v("clock2", s.clock2);
  v("r34", s.r34);
  v("r38", s.r38);
  v("r3c", s.r3c);
  v("correctionSwitch", s.correctionSwitch);
  v("columnTable", s.columnTable);
  v("exchange", s.exchange);
  v("correctionWords", s.correctionWords);
  v("m", s.m);
  v("left", s.left);
  v("top", s.top);
  v("width", s.width);
  v("height", s.height);
  v("geometryMode", s.geometryMode);
  v("frameRate", s.frameRate);
  v("exposure", s.exposure);
  v("gain", s.gain);
  v("black", s.black);
  v("burst", s.burst);
  v("sensorParams", s.sensorParams);
  v("gRegisters", s.gRegisters);
  v("slopeCount", s.slopeCount);
  v("slopeValue", s.slopeValue);
  v("powerOnRecording", s.powerOnRecording);
  v("portA", s.portA);
  v("k", s.k);
  v("l", s.l);
  v("profile", s.profile);
  v("sdWriting", s.sdWriting);
  v("nameBlock", s.nameBlock);
}

template <typename T>
struct IsMap : std::false_type {};
template <typename K, typename V>
struct IsMap<std::map<K, V>> : std::true_type {};

// Values are widened to long long so that byte-sized ones print as numbers, not characters. An
// empty container leaves the name alone on its line, which Reader turns back into an empty one.
struct Writer {
  std::ostream& out;
  template <typename T>
  void operator()(const char* name, const T& field) {
    out << name;
    if constexpr (std::is_arithmetic_v<T>) {
      out << ' ' << static_cast<long long>(field);
    } else if constexpr (IsMap<T>::value) {
      for (const auto& [key, value] : field) out << ' ' << key << ' ' << value;
    } else {
      for (const auto& value : field) out << ' ' << static_cast<long long>(value);
    }
    out << '\n';
  }
};

// A wrong number of values clears ok but does not stop the run, so the target may be half filled;
// Load therefore reads into a copy.
struct Reader {
  const std::map<std::string, std::vector<long long>>& lines;
  bool ok = true;
  template <typename T>
  void operator()(const char* name, T& field) {
    const auto line = lines.find(name);
    if (line == lines.end()) return;
    const std::vector<long long>& v = line->second;
    if constexpr (std::is_arithmetic_v<T>) {
      if (v.size() != 1) ok = false;
      if (v.size() == 1) field = static_cast<T>(v[0]);
    } else if constexpr (IsMap<T>::value) {
      if (v.size() % 2 != 0) ok = false;
      field.clear();
      for (size_t i = 0; i + 1 < v.size(); i += 2)
        field[static_cast<typename T::key_type>(v[i])] = static_cast<typename T::mapped_type>(v[i + 1]);
    } else if constexpr (requires { field.resize(0); }) {
      // A resizable container takes its length from the line; the fixed-size kind below must match
      // exactly.
      field.clear();
      for (long long value : v) field.push_back(static_cast<typename T::value_type>(value));
    } else {
      if (v.size() != field.size()) ok = false;
      for (size_t i = 0; i < v.size() && i < field.size(); ++i) field[i] = static_cast<typename T::value_type>(v[i]);
    }
  }
};

void Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
}

}  // namespace

bool EmuCameraStore::Save(const std::string& path, const EmuCameraSettings& settings, std::string* error) {
  const std::string temporary = path + ".new";
  {
    std::ofstream out(temporary, std::ios::trunc);
    EachField(settings, Writer{out});
    // Flushing brings a write error out before the stream is tested, and the end of the block
    // closes the file before it is renamed.
    out.flush();
    if (!out) {
      Fail(error, "cannot write the store " + temporary);
      return false;
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    Fail(error, "cannot rename the store to " + path + ": " + std::strerror(errno));
    return false;
  }
  return true;
}

bool EmuCameraStore::Load(const std::string& path, EmuCameraSettings& settings, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    Fail(error, "cannot read the store " + path);
    return false;
  }
  std::map<std::string, std::vector<long long>> lines;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string name;
    if (!(words >> name)) continue;
    // A name that comes twice adds to the same list, so a single-valued field given twice has two
    // values and is refused.
    std::vector<long long>& values = lines[name];
    long long value = 0;
    while (words >> value) values.push_back(value);
    // The loop must have stopped at the end of the line: "reg 0 x" stops at the "x" and the store
    // is refused.
    if (!words.eof()) {
      Fail(error, "the store " + path + " holds a line that is not one of a store: " + line);
      return false;
    }
  }
  EmuCameraSettings read = settings;
  Reader reader{lines};
  // The reader is a named object, passed by reference, so that its ok can be read afterwards.
  EachField(read, reader);
  if (!reader.ok) {
    Fail(error, "the store " + path + " holds a field of the wrong size");
    return false;
  }
  settings = read;
  return true;
}

}  // namespace nvi
