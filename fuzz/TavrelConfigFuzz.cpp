// Tavrel's configuration file of arbitrary bytes: the XML loader, then the
// configuration list's reader. What the list took holds its own rules (a
// packet size it accepts, a selection it can walk), and saved into a new
// document and read back it gives the same entries.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "QvConfig.h"
#include "QvResultCode.h"
#include "QvXMLDocument.h"

namespace {

struct MemoryFile {
  explicit MemoryFile(const char* name) : fd(memfd_create(name, 0)), path("/proc/self/fd/" + std::to_string(fd)) {}
  void Fill(const uint8_t* data, size_t size) {
    if (ftruncate(fd, 0) != 0 || (size && pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))) std::abort();
  }
  int fd;
  std::string path;
};

struct Entry {
  std::string name;
  uint32_t packetSize = 0;
  bool operator==(const Entry& other) const { return name == other.name && packetSize == other.packetSize; }
};

std::vector<Entry> Entries(const QvConfig& config) {
  std::vector<Entry> entries;
  if (config.GoFirst() != QV_RESULT_OK) return entries;
  do {
    Entry entry;
    char name[512] = {};
    if (config.GetName(name, sizeof name) == QV_RESULT_OK) entry.name = name;
    if (config.GetPacketSize(&entry.packetSize) != QV_RESULT_OK) std::abort();
    if (entry.packetSize < QvConfig::MIN_PACKET_SIZE || entry.packetSize > QvConfig::MAX_PACKET_SIZE_UDP) std::abort();
    entries.push_back(entry);
    if (entries.size() > config.GetCount()) std::abort();
  } while (config.GoNext() == QV_RESULT_OK);
  return entries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static MemoryFile file("tavrel-config-fuzz");
  static MemoryFile copy("tavrel-config-copy");
  file.Fill(data, size);
  QvXMLDocument document(file.path);
  if (document.LoadDocument() != QV_RESULT_OK) return 0;
  QvConfig config;
  if (config.LoadFromXML(document) != QV_RESULT_OK) return 0;
  const std::vector<Entry> entries = Entries(config);
  if (entries.size() != config.GetCount()) std::abort();
  // Saved as Tavrel saves it and read back.
  copy.Fill(nullptr, 0);
  QvXMLDocument written(copy.path);
  if (written.CreateDocument("Camera_Interface_Application") != QV_RESULT_OK) return 0;
  if (config.SaveToXML(written, false) != QV_RESULT_OK) return 0;
  if (written.WriteToFile() != QV_RESULT_OK) return 0;
  QvXMLDocument reread(copy.path);
  if (reread.LoadDocument() != QV_RESULT_OK) std::abort();
  QvConfig again;
  if (again.LoadFromXML(reread) != QV_RESULT_OK) std::abort();
  if (Entries(again) != entries) std::abort();
  return 0;
}
