/*
 * Reads the file in two passes over one document cursor: the aliases first, then the labels, whose
 * texts are replaced through the aliases found. Each pass applies the "default" element, then the
 * matching modules and their versions, and each of these is followed by its matching "sub_module".
 * A later element overwrites what an earlier one set. The apply and walk helpers bring the cursor
 * back to where they got it, and the steps after them depend on that.
 */
#include "GpioDescription.h"

#include <dlfcn.h>

#include <filesystem>

#include "CompareFirmwareVersion.h"
#include "QvGateHold.h"
#include "QvXMLDocument.h"
#include "TavrelSoftwareLocation.h"

namespace {

QvGate& ReadingGate() {
  static QvGate gate;
  return gate;
}

// A decimal number without sign, as a whole; false for any other text.
bool ParseDecimal(const std::string& text, long& value) {
  // Nine digits are at most 999999999, so the sum below cannot overflow even a 32-bit long.
  if (text.empty() || text.size() > 9) return false;
  long number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + (c - '0');
  }
  value = number;
  return true;
}

// The children of the cursor's element one after the other: `visit` runs
// with the cursor on each child and must leave it there.
template <typename Visit>
void EachChild(QvXMLDocument& document, Visit visit) {
  // Without a child the cursor has not moved, so going to the parent here would leave the caller's
  // element.
  if (document.GotoFirstChild() != 0) return;
  do {
    std::string name;
    document.GetName(name);
    visit(name);
  } while (document.GotoNextElement() == 0);
  document.GotoParentElement();
}

}  // namespace

std::string GpioDescription::DefaultFile() {
  char root[4096];
  if (TavrelSoftwareLocation(root, sizeof root) == 0) {
    return (std::filesystem::path(root) / "Binaries" / "gpio.xml").string();
  }
  // Any address inside this library serves to find the file it was loaded from; ReadingGate is
  // simply at hand.
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&ReadingGate), &info) != 0 && info.dli_fname != nullptr) {
    return (std::filesystem::path(info.dli_fname).parent_path() / "gpio.xml").string();
  }
  return "gpio.xml";
}

// "3.14" gives 3 and 14; "3" and "3.x" give 3 and 0. A major part that is no number gives 0.0,
// which applies to every device.
GpioDescription::Version GpioDescription::ParseVersion(const std::string& text) {
  Version version;
  const size_t dot = text.find('.');
  long major = 0, minor = 0;
  if (!ParseDecimal(text.substr(0, dot), major)) return version;
  if (dot != std::string::npos && !ParseDecimal(text.substr(dot + 1), minor)) minor = 0;
  version.major = static_cast<uint8_t>(major);
  version.minor = static_cast<uint8_t>(minor);
  return version;
}

bool GpioDescription::Applies(const Identity& identity, Version version) {
  return CompareFirmwareVersion(version.major, version.minor, identity.versionMajor, identity.versionMinor) <= 0;
}

void GpioDescription::GotoRoot(QvXMLDocument& document) {
  while (document.GotoParentElement() == 0) {
  }
}

template <typename Apply>
void GpioDescription::ApplySubModule(QvXMLDocument& document, const Identity& identity, Apply apply) {
  if (document.GotoElement("sub_module", "id", std::to_string(identity.subModuleId)) != 0) return;
  apply();
  document.GotoParentElement();
}

template <typename Apply>
void GpioDescription::Walk(QvXMLDocument& document, const Identity& identity, Apply apply) {
  EachChild(document, [&](const std::string& name) {
    if (name != "module") return;
    std::string idText;
    long id = 0;
    document.GetAttribute("id", idText);
    if (!ParseDecimal(idText, id) || id != identity.moduleId) return;
    // The module itself counts as version 0.0, so it applies to any firmware, and before its
    // versions, which can then override it.
    apply(Version{});
    EachChild(document, [&](const std::string& child) {
      if (child != "version") return;
      std::string versionText;
      document.GetAttribute("version", versionText);
      // An empty version would parse as 0.0 and apply everywhere, so it is skipped.
      if (versionText.empty()) return;
      apply(ParseVersion(versionText));
    });
  });
}

void GpioDescription::ApplyAliases(QvXMLDocument& document, const Identity& identity, Version version, Names& names) {
  if (!Applies(identity, version)) return;
  EachChild(document, [&](const std::string& name) {
    if (name != "alias") return;
    std::string alias, value;
    document.GetAttribute("name", alias);
    document.GetValue(value);
    if (alias.empty() || value.empty()) return;
    names.aliases[alias] = value;
  });
  // Comes after the element's own aliases so that the sub-module's win; the recursion ends at an
  // element without a matching sub-module.
  ApplySubModule(document, identity, [&] { ApplyAliases(document, identity, version, names); });
}

void GpioDescription::ApplyLabels(QvXMLDocument& document, const Identity& identity, Version version, Names& names,
                                  Labels& labels) {
  if (!Applies(identity, version)) return;
  EachChild(document, [&](const std::string& name) {
    if (name != "input") return;
    std::string idText;
    long input = 0;
    document.GetAttribute("id", idText);
    if (!ParseDecimal(idText, input) || input >= INPUTS) return;
    auto& positions = labels[static_cast<size_t>(input)];
    size_t next = 0;
    EachChild(document, [&](const std::string& child) {
      if (child != "item" || next >= ITEMS) return;
      std::string text;
      document.GetValue(text);
      auto alias = names.aliases.find(text);
      if (alias != names.aliases.end() && !alias->second.empty()) text = alias->second;
      positions[next++] = text;
      names.labelsLoaded = true;
    });
    // An input is replaced as a whole: with three items, positions 3 to 15 are emptied rather than
    // keeping texts of an earlier element.
    for (; next < ITEMS; ++next) positions[next].clear();
  });
  ApplySubModule(document, identity, [&] { ApplyLabels(document, identity, version, names, labels); });
}

GpioDescription::Names GpioDescription::Read(const std::string& file, const Identity& identity) {
  // Declared before the document, so the gate is left only after the document is destroyed.
  QvGateHold hold(ReadingGate());
  Names names;
  QvXMLDocument document(file);
  if (document.LoadDocument() != 0) return names;
  const Version own{identity.versionMajor, identity.versionMinor};

  if (document.GotoElement("aliases") == 0 && document.GotoElement("default") == 0) {
    ApplyAliases(document, identity, own, names);
    document.GotoParentElement();
    Walk(document, identity, [&](Version version) { ApplyAliases(document, identity, version, names); });
  }

  // The first pass can end at the root, in "aliases" or below it, depending on which elements were
  // found.
  GotoRoot(document);
  Labels labels;
  if (document.GotoElement("labels") == 0 && document.GotoElement("default") == 0) {
    ApplyLabels(document, identity, own, names, labels);
    document.GotoParentElement();
    Walk(document, identity, [&](Version version) { ApplyLabels(document, identity, version, names, labels); });
    names.labels = labels;
  }
  return names;
}
