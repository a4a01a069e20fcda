/*
 * Reads a version text out of an ELF file without loading it. FindFileVersion checks the
 * identification bytes, reads the section header table, finds the section called kSection through
 * the section name strings and hands its bytes to FromNotes, which searches the notes for the
 * block and key. All bytes come through a ByteSource, which ReadFileVersion builds on a file
 * stream. Failed reads and sizes out of bounds give nullopt, just as a missing key does.
 */
#include "FileVersion.h"

#include <cstring>
#include <fstream>
#include <vector>

namespace qv::platform {

namespace {

constexpr const char* kSection = ".qv_version";
constexpr const char* kNoteName = "QvVersion";
constexpr const char* kInfo = "StringFileInfo";
// Sections larger than this are not a version note (and not read).
constexpr uint64_t kMaxRead = 1u << 20;

// Reads n bytes, at most 8, lowest first: the bytes 34 12 in hexadecimal give 0x1234.
uint64_t Little(const uint8_t* p, size_t n) {
  uint64_t v = 0;
  for (size_t i = n; i-- > 0;) v = v << 8 | p[i];
  return v;
}

struct Section {
  uint32_t name = 0;
  uint64_t offset = 0;
  uint64_t size = 0;
};

bool ReadBlock(const ByteSource& source, uint64_t offset, uint64_t size, std::vector<uint8_t>& out) {
  // Checked before the resize, so a damaged size field cannot cause a huge allocation.
  if (size > kMaxRead) return false;
  out.resize(static_cast<size_t>(size));
  return size == 0 || source(offset, out.data(), out.size());
}

// The texts of a note description: NUL-terminated, a last one without its
// NUL is dropped.
std::vector<std::string> Texts(const uint8_t* p, size_t n) {
  std::vector<std::string> texts;
  size_t start = 0;
  for (size_t i = 0; i < n; ++i) {
    if (p[i] != 0) continue;
    texts.emplace_back(reinterpret_cast<const char*>(p + start), i - start);
    start = i + 1;
  }
  return texts;
}

std::optional<std::string> FromNotes(const std::vector<uint8_t>& notes, const std::string& block,
                                     const std::string& key) {
  size_t at = 0;
  // A note starts with three 4-byte fields: name size, description size and type, the last of
  // which is not used. The offset never passes the end, so the subtraction cannot wrap.
  while (notes.size() - at >= 12) {
    const uint64_t nameSize = Little(&notes[at], 4);
    const uint64_t descSize = Little(&notes[at + 4], 4);
    // Name and description are each padded to 4 bytes: "QvVersion" with its NUL has 10 bytes and
    // takes 12.
    const uint64_t namePadded = (nameSize + 3) & ~uint64_t{3};
    const uint64_t descPadded = (descSize + 3) & ~uint64_t{3};
    const uint64_t rest = notes.size() - at - 12;
    // Compared by subtraction after the first test has passed, so neither side can wrap.
    if (namePadded > rest || descPadded > rest - namePadded) return std::nullopt;
    const uint8_t* name = &notes[at + 12];
    const uint8_t* desc = name + namePadded;
    if (nameSize == std::strlen(kNoteName) + 1 && std::memcmp(name, kNoteName, nameSize) == 0) {
      const std::vector<std::string> texts = Texts(desc, static_cast<size_t>(descSize));
      // The texts are kInfo, the block name, then keys and values in turn. A key without a value
      // is ignored, and a note for another block is passed over.
      if (texts.size() >= 2 && texts[0] == kInfo && texts[1] == block) {
        for (size_t i = 2; i + 1 < texts.size(); i += 2) {
          if (texts[i] == key) return texts[i + 1];
        }
      }
    }
    at += 12 + static_cast<size_t>(namePadded + descPadded);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> FindFileVersion(const ByteSource& source, const std::string& block,
                                           const std::string& key) {
  uint8_t ident[16];
  if (!source(0, ident, sizeof ident)) return std::nullopt;
  if (std::memcmp(ident, "\x7f" "ELF", 4) != 0 || ident[5] != 1) return std::nullopt;  // little-endian only
  // Class 2 is 64-bit and class 1 is 32-bit; the field offsets below depend on it.
  const bool wide = ident[4] == 2;
  if (!wide && ident[4] != 1) return std::nullopt;
  // The header fields that locate the section headers.
  uint8_t header[64];
  const size_t headerSize = wide ? 64 : 52;
  if (!source(0, header, headerSize)) return std::nullopt;
  const uint64_t shoff = wide ? Little(header + 40, 8) : Little(header + 32, 4);
  const uint64_t shentsize = wide ? Little(header + 58, 2) : Little(header + 46, 2);
  const uint64_t shnum = wide ? Little(header + 60, 2) : Little(header + 48, 2);
  const uint64_t shstrndx = wide ? Little(header + 62, 2) : Little(header + 50, 2);
  const uint64_t minimum = wide ? 64 : 40;
  // Entries may be larger than the minimum, so the table is stepped through by shentsize.
  if (shoff == 0 || shnum == 0 || shentsize < minimum || shstrndx >= shnum) return std::nullopt;
  std::vector<uint8_t> table;
  if (!ReadBlock(source, shoff, shentsize * shnum, table)) return std::nullopt;
  std::vector<Section> sections(static_cast<size_t>(shnum));
  for (size_t i = 0; i < sections.size(); ++i) {
    const uint8_t* s = &table[i * static_cast<size_t>(shentsize)];
    sections[i].name = static_cast<uint32_t>(Little(s, 4));
    sections[i].offset = wide ? Little(s + 24, 8) : Little(s + 16, 4);
    sections[i].size = wide ? Little(s + 32, 8) : Little(s + 20, 4);
  }
  std::vector<uint8_t> names;
  const Section& strings = sections[static_cast<size_t>(shstrndx)];
  if (!ReadBlock(source, strings.offset, strings.size, names)) return std::nullopt;
  // Counts the NUL, so a longer name that merely begins with kSection does not match.
  const size_t wanted = std::strlen(kSection) + 1;
  for (const Section& section : sections) {
    if (section.name >= names.size() || names.size() - section.name < wanted) continue;
    if (std::memcmp(&names[section.name], kSection, wanted) != 0) continue;
    std::vector<uint8_t> notes;
    if (!ReadBlock(source, section.offset, section.size, notes)) return std::nullopt;
    // The first section of that name decides; later ones are not looked at.
    return FromNotes(notes, block, key);
  }
  return std::nullopt;
}

std::optional<std::string> ReadFileVersion(const std::string& path, const std::string& block,
                                           const std::string& key) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  const ByteSource source = [&file](uint64_t offset, void* out, size_t size) {
    // A short read leaves the stream in a failed state, which would make every later seek fail.
    file.clear();
    file.seekg(static_cast<std::streamoff>(offset));
    if (!file) return false;
    file.read(static_cast<char*>(out), static_cast<std::streamsize>(size));
    return file.gcount() == static_cast<std::streamsize>(size);
  };
  return FindFileVersion(source, block, key);
}

}  // namespace qv::platform
