// The version note read from ELF files: a minimal image written out by hand
// byte for byte, damaged variants of it, and the test program's own file.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "FileVersion.h"

// A text with its NULs: the literal's bytes without the final one.
#define BYTES(literal) std::string(literal, sizeof(literal) - 1)

namespace {

using qv::platform::FindFileVersion;
using qv::platform::ReadFileVersion;

void Put(std::vector<uint8_t>& image, size_t at, uint64_t value, size_t n) {
  for (size_t i = 0; i < n; ++i) image[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// An ELF64 little-endian image: header (64 bytes), at 64 the section names
// "\0.shstrtab\0.qv_version\0" (24 bytes), at 88 the note, then three
// section headers (null, names, note) of 64 bytes each.
std::vector<uint8_t> Image(const std::string& desc, const std::string& noteName = "QvVersion") {
  std::vector<uint8_t> note;
  const auto word = [&note](uint32_t v) {
    for (int i = 0; i < 4; ++i) note.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  const auto padded = [&note](const std::string& text) {
    note.insert(note.end(), text.begin(), text.end());
    while (note.size() % 4 != 0) note.push_back(0);
  };
  word(static_cast<uint32_t>(noteName.size() + 1));
  word(static_cast<uint32_t>(desc.size()));
  word(1);
  padded(noteName + std::string(1, '\0'));
  padded(desc);
  const std::string names = BYTES("\0.shstrtab\0.qv_version\0\0");  // padded to 24
  const size_t noteAt = 64 + names.size();
  const size_t headersAt = (noteAt + note.size() + 7) & ~size_t{7};
  std::vector<uint8_t> image(headersAt + 3 * 64, 0);
  std::memcpy(image.data(), "\x7f" "ELF\x02\x01\x01", 7);
  Put(image, 16, 3, 2);           // e_type: shared object
  Put(image, 18, 62, 2);          // e_machine: x86-64
  Put(image, 20, 1, 4);           // e_version
  Put(image, 40, headersAt, 8);   // e_shoff
  Put(image, 52, 64, 2);          // e_ehsize
  Put(image, 58, 64, 2);          // e_shentsize
  Put(image, 60, 3, 2);           // e_shnum
  Put(image, 62, 1, 2);           // e_shstrndx
  std::memcpy(&image[64], names.data(), names.size());
  std::memcpy(&image[noteAt], note.data(), note.size());
  const size_t strtab = headersAt + 64;
  Put(image, strtab + 0, 1, 4);   // sh_name ".shstrtab"
  Put(image, strtab + 4, 3, 4);   // SHT_STRTAB
  Put(image, strtab + 24, 64, 8);
  Put(image, strtab + 32, names.size(), 8);
  const size_t noteHeader = headersAt + 128;
  Put(image, noteHeader + 0, 11, 4);  // sh_name ".qv_version"
  Put(image, noteHeader + 4, 7, 4);   // SHT_NOTE
  Put(image, noteHeader + 24, noteAt, 8);
  Put(image, noteHeader + 32, note.size(), 8);
  return image;
}

std::optional<std::string> Find(const std::vector<uint8_t>& image, const std::string& block = "040904b0") {
  const qv::platform::ByteSource source = [&image](uint64_t offset, void* out, size_t size) {
    if (offset > image.size() || image.size() - offset < size) return false;
    std::memcpy(out, image.data() + offset, size);
    return true;
  };
  return FindFileVersion(source, block, "FileVersion");
}

const std::string kDesc = BYTES("StringFileInfo\0" "040904b0\0" "CompanyName\0" "Dravenor\0" "FileVersion\0" "1.2.3.4\0");

TEST(FileVersion, TheValueOfTheKeyInTheBlock) {
  EXPECT_EQ(Find(Image(kDesc)), "1.2.3.4");
  // Another block, another note name, a key that is missing, a value cut.
  EXPECT_EQ(Find(Image(kDesc), "040704b0"), std::nullopt);
  EXPECT_EQ(Find(Image(BYTES("StringFileInfo\0" "040704b0\0" "FileVersion\0" "1\0"))), std::nullopt);
  EXPECT_EQ(Find(Image(kDesc, "Other")), std::nullopt);
  EXPECT_EQ(Find(Image(BYTES("StringFileInfo\0" "040904b0\0" "FileVersion\0"))), std::nullopt);
}

TEST(FileVersion, DamagedImagesHaveNone) {
  const std::vector<uint8_t> good = Image(kDesc);
  std::vector<uint8_t> image = good;
  image[0] = 0;  // not ELF
  EXPECT_EQ(Find(image), std::nullopt);
  image = good;
  image[5] = 2;  // big-endian
  EXPECT_EQ(Find(image), std::nullopt);
  image = good;
  Put(image, 40, 0xFFFFFFFFFFFFull, 8);  // section headers beyond the end
  EXPECT_EQ(Find(image), std::nullopt);
  image = good;
  Put(image, 62, 7, 2);  // names section index out of range
  EXPECT_EQ(Find(image), std::nullopt);
  image = good;
  Put(image, 88, 0x7FFFFFFF, 4);  // note name longer than the section
  EXPECT_EQ(Find(image), std::nullopt);
  for (size_t n = 0; n < good.size(); n += 7) {
    EXPECT_EQ(Find(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(n))), std::nullopt) << n;
  }
}

TEST(FileVersion, ThisProgramCarriesTheProjectVersion) {
  EXPECT_EQ(ReadFileVersion("/proc/self/exe"), QV_TEST_PROJECT_VERSION);
  EXPECT_EQ(ReadFileVersion("/proc/self/exe", "040704b0"), std::nullopt);
  EXPECT_EQ(ReadFileVersion("/no/such/file"), std::nullopt);
}

}  // namespace
