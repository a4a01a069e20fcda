#pragma once

// The I/O description file "gpio.xml": the names of the look-up table's input
// sources per interface module and firmware version, with aliases. Read
// anew at every call under one process-wide gate (the document is made and
// deleted inside); a missing or malformed file, and malformed parts of it,
// give what could be read, silently. Versions compare as major + minor /
// 1000; among the elements that apply, the later one in the file wins.

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "QvExport.h"

class QvXMLDocument;

class QV_EXPORT GpioDescription {
 public:
  static constexpr int INPUTS = 8;
  static constexpr int ITEMS = 16;

  struct Identity {
    uint8_t moduleId = 0;
    uint8_t subModuleId = 0;
    uint8_t versionMajor = 0;
    uint8_t versionMinor = 0;
  };

  struct Names {
    // Set when the file gave at least one source name.
    bool labelsLoaded = false;
    // labels[input][position]
    std::array<std::array<std::string, ITEMS>, INPUTS> labels;
    std::map<std::string, std::string> aliases;
  };

  // "gpio.xml" in the "Binaries" folder of the software root, else beside
  // the camera library's file.
  static std::string DefaultFile();

  static Names Read(const std::string& file, const Identity& identity);

 private:
  using Labels = std::array<std::array<std::string, ITEMS>, INPUTS>;
  struct Version {
    uint8_t major = 0;
    uint8_t minor = 0;
  };

  // Each applies the element at the document's cursor, which it leaves
  // there.
  static void ApplyAliases(QvXMLDocument& document, const Identity& identity, Version version, Names& names);
  static void ApplyLabels(QvXMLDocument& document, const Identity& identity, Version version, Names& names,
                          Labels& labels);
  // The "module" and "version" children of the cursor's element, applied
  // with `apply`; the cursor comes back to the element.
  template <typename Apply>
  static void Walk(QvXMLDocument& document, const Identity& identity, Apply apply);
  template <typename Apply>
  static void ApplySubModule(QvXMLDocument& document, const Identity& identity, Apply apply);
  static bool Applies(const Identity& identity, Version version);
  static Version ParseVersion(const std::string& text);
  static void GotoRoot(QvXMLDocument& document);
};
