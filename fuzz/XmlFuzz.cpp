// Feeds arbitrary bytes to QvXMLDocument as a file: loads it, walks every
// element with the cursor, reads attributes and values as every type, edits
// and writes the document back and loads the written file again.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "QvXMLDocument.h"

namespace {

// An anonymous in-memory file, reached by its /proc path.
struct MemoryFile {
  MemoryFile() : fd(memfd_create("xml-fuzz", 0)), path("/proc/self/fd/" + std::to_string(fd)) {}
  void Fill(const uint8_t* data, size_t size) {
    if (ftruncate(fd, 0) != 0 || (size && pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))) {
      __builtin_trap();
    }
  }
  int fd;
  std::string path;
};

void ReadEverything(QvXMLDocument& document) {
  std::string text;
  document.GetName(text);
  document.GetValue(text);
  const char* names[] = {"id", "name", "value", "x"};
  for (const char* name : names) {
    document.GetAttribute(name, text);
    char c;
    unsigned char uc;
    short s;
    unsigned short us;
    int i;
    unsigned int ui;
    long l;
    unsigned long ul;
    float f;
    double d;
    bool b;
    document.GetAttribute(name, c);
    document.GetAttribute(name, uc);
    document.GetAttribute(name, s);
    document.GetAttribute(name, us);
    document.GetAttribute(name, i);
    document.GetAttribute(name, ui);
    document.GetAttribute(name, l);
    document.GetAttribute(name, ul);
    document.GetAttribute(name, f);
    document.GetAttribute(name, d);
    document.GetAttribute(name, b);
    document.GetValue(name, text);
    document.GetValue(name, i);
  }
  short s;
  double d;
  bool b;
  unsigned long ul;
  document.GetValue(s);
  document.GetValue(d);
  document.GetValue(b);
  document.GetValue(ul);
  document.HasChildElements();
}

// Visits the elements depth first, at most `budget` moves.
void Walk(QvXMLDocument& document, int depth, int& budget) {
  ReadEverything(document);
  if (depth > 64 || budget-- <= 0 || document.GotoFirstChild() != 0) {
    return;
  }
  do {
    Walk(document, depth + 1, budget);
  } while (budget-- > 0 && document.GotoNextElement() == 0);
  document.GotoParentElement();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static MemoryFile file;
  // Keeps the XML library started between runs.
  static QvXMLDocument keeper(file.path);
  file.Fill(data, size);
  QvXMLDocument document(file.path);
  if (document.LoadDocument() != 0) {
    return 0;
  }
  int budget = 2000;
  Walk(document, 0, budget);
  document.GotoLastChild();
  document.GotoPreviousElement();
  document.GotoElement("camera");
  document.GotoElement("camera", "id", "1");
  document.SetAttribute("id", 7);
  document.SetValue(1.5);
  document.CreateElement("added", true);
  document.DeleteElement();
  if (document.WriteToFile() == 0) {
    QvXMLDocument again(file.path);
    again.LoadDocument();
  }
  return 0;
}
