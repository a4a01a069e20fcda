// The image buffer: capacities from geometry and pixel type, raw and bitmap
// files.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "QvErrorInfo.h"
#include "QvImageBuffer.h"
#include "QvPixelType.h"
#include "QvPixelTypeFactory.h"
#include "QvPixelTypeID.h"
#include "QvResultCode.h"
#include "QvResultEvent.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Tests the image buffer by passing small images through files. A test typically writes known
// bytes to a file, loads them into a buffer, saves them and compares the result with bytes worked
// out by hand. Load acts as the writer of a slot and Save as its reader, so their order matters: a
// save takes what an earlier load left, including its failure. The fixture gives the tests a
// scratch folder, made before each test and removed with its contents afterwards.
struct ImageBuffer : ::testing::Test {
  void SetUp() override {
    // The process id keeps test programs running at the same time out of each other's folders.
    folder = fs::temp_directory_path() / ("cam_imagebuffer_" + std::to_string(::getpid()));
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }
  std::string PathOf(const char* name) const { return (folder / name).string(); }
  std::string WriteFile(const char* name, const Bytes& bytes) const {
    const std::string path = PathOf(name);
    // The stream is a temporary, closed at the end of this statement, so the bytes have been
    // handed to the file before the path is returned.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path;
  }
  static Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // The empty braces make the end-of-stream iterator. A file that cannot be opened gives an
    // empty vector, not an error.
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  static std::string Message(const QvImageBuffer& buffer) {
    QvErrorInfo info;
    buffer.GetErrorInfo(&info);
    return info.Message;
  }
  fs::path folder;
};

constexpr uint32_t kGrey8 = 0x10001;
constexpr uint32_t kGrey16 = 0x10005;
constexpr uint32_t kBitmap8 = 0x80001;

TEST_F(ImageBuffer, CapacityFollowsGeometryAndPixelType) {
  QvImageBuffer plain;
  EXPECT_EQ(plain.GetSizeX(), 1u);
  EXPECT_EQ(plain.GetFormat().GetTypeID(), kGrey8);
  EXPECT_EQ(plain.GetCapacity(), 1u);

  QvImageBuffer buffer(640, 480, kGrey16);
  // 640 x 480 pixels at two bytes each.
  EXPECT_EQ(buffer.GetCapacity(), 614400u);
  // The address is kept to show that repeating the same geometry and type leaves the format object
  // in place.
  const QvPixelType* type = &buffer.GetFormat();
  EXPECT_EQ(buffer.SetCapacity(640, 480, kGrey16), 0u);
  EXPECT_EQ(&buffer.GetFormat(), type) << "nothing changed";
  EXPECT_EQ(buffer.SetCapacity(1024, 768, kGrey8), 0u);
  EXPECT_EQ(buffer.GetCapacity(), 786432u);
  // A bare byte count is refused because the capacity follows from geometry and pixel type; the
  // old capacity stays and no error is stored.
  EXPECT_EQ(buffer.SetCapacity(1000), QV_RESULT_NOT_SUPPORTED);
  EXPECT_EQ(buffer.GetCapacity(), 786432u);
  EXPECT_EQ(buffer.GetErrorInfo(nullptr), 0u);
  // Calling through a QvBuffer reference shows that the refusal overrides the base method and does
  // not merely hide it.
  QvBuffer& base = buffer;
  EXPECT_EQ(base.SetCapacity(1000), QV_RESULT_NOT_SUPPORTED) << "also through the base class";
}

TEST_F(ImageBuffer, AnUnknownPixelTypeIsNeverUsed) {
  const uint32_t unknown = 0x1000FE;
  // The test means something only while this id is unregistered, so that is checked first.
  ASSERT_FALSE(QvPixelTypeFactory::HasPixelType(QvPixelTypeID(unknown)));
  // A constructor has no result code, so an unknown type shows as the 1 x 1 grey default instead
  // of the requested 100 x 100.
  QvImageBuffer buffer(100, 100, unknown);
  EXPECT_EQ(buffer.GetFormat().GetTypeID(), kGrey8);
  EXPECT_EQ(buffer.GetSizeX(), 1u);
  EXPECT_EQ(buffer.GetCapacity(), 1u);
  ASSERT_EQ(buffer.SetCapacity(8, 4, kGrey16), 0u);
  // The refused call must change nothing, not even the width, which was valid: 8 x 4 pixels at two
  // bytes remain 64 bytes.
  EXPECT_EQ(buffer.SetCapacity(16, 4, unknown), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(buffer), "Invalid pixel type");
  EXPECT_EQ(buffer.GetFormat().GetTypeID(), kGrey16);
  EXPECT_EQ(buffer.GetSizeX(), 8u);
  EXPECT_EQ(buffer.GetCapacity(), 64u);
}

TEST_F(ImageBuffer, FileFormatsAreChecked) {
  QvImageBuffer buffer(4, 1, kGrey8);
  const std::string path = WriteFile("four", {1, 2, 3, 4});
  for (uint32_t id : {0x20002u, 0x10006u}) {
    EXPECT_EQ(buffer.Load(path.c_str(), id, 0), QV_RESULT_UNSUPPORTED_CONVERSION);
    EXPECT_EQ(Message(buffer), "Required save format is not compatible with buffer format");
    EXPECT_EQ(buffer.Save(PathOf("out").c_str(), id, 0), QV_RESULT_UNSUPPORTED_CONVERSION);
  }
  // The added bits 0x100000 and 0x200000 do not make a file format incompatible, and the bytes
  // pass through unchanged.
  EXPECT_EQ(buffer.Load(path.c_str(), kGrey8 | 0x100000, 0), 0u) << Message(buffer);
  EXPECT_EQ(buffer.Save(PathOf("out").c_str(), kGrey8 | 0x300000, 0), 0u) << Message(buffer);
  EXPECT_EQ(ReadFile(PathOf("out")), (Bytes{1, 2, 3, 4}));
}

TEST_F(ImageBuffer, LoadTakesExactlyTheCapacity) {
  QvImageBuffer buffer(2, 2, kGrey16);  // 8 bytes
  // Seven bytes are one short of the capacity, and a partial image counts as a failure.
  EXPECT_EQ(buffer.Load(WriteFile("short", {1, 2, 3, 4, 5, 6, 7}).c_str(), kGrey16, 0), QV_RESULT_FILE_ERROR);
  EXPECT_EQ(Message(buffer), "Cannot read input file");
  EXPECT_EQ(buffer.Load(PathOf("missing").c_str(), kGrey16, 0), QV_RESULT_CANNOT_OPEN_FILE);
  EXPECT_EQ(Message(buffer), "Cannot open input file");
  // Of these ten bytes the first eight fill the buffer; the trailing 1 and 0 are ignored.
  ASSERT_EQ(buffer.Load(WriteFile("long", {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}).c_str(), kGrey16, 0), 0u);
  // The failed loads ended their slots with their codes: no image of theirs
  // is read, the reader learns of the first failure once.
  EXPECT_EQ(buffer.Save(PathOf("raw").c_str(), kGrey16, 0), QV_RESULT_FILE_ERROR);
  // The saves meet the slots in the order of the loads: first the short file's error, now the
  // missing file's, then the image.
  ASSERT_EQ(buffer.Save(PathOf("raw").c_str(), kGrey16, 0), QV_RESULT_CANNOT_OPEN_FILE);
  ASSERT_EQ(buffer.Save(PathOf("raw").c_str(), kGrey16, 0), 0u) << Message(buffer);
  EXPECT_EQ(ReadFile(PathOf("raw")), (Bytes{9, 8, 7, 6, 5, 4, 3, 2}));
}

TEST_F(ImageBuffer, ASmallBitmapMatchesItsHandWrittenBytes) {
  QvImageBuffer buffer(3, 2, kGrey8);
  ASSERT_EQ(buffer.Load(WriteFile("image", {1, 2, 3, 4, 5, 6}).c_str(), kGrey8, 0), 0u);
  ASSERT_EQ(buffer.Save(PathOf("image.bmp").c_str(), kBitmap8, 0), 0u) << Message(buffer);
  // Numbers are stored low byte first, so 0x3E, 0x04 is 0x43E = 1086. The data begins after 14 +
  // 40 header bytes and a 256 x 4 byte palette, at 1078, and two padded rows of 4 bytes complete
  // the file.
  Bytes expected = {'B', 'M', 0x3E, 0x04, 0, 0, 0, 0, 0, 0, 0x36, 0x04, 0, 0,  // size 1086, data at 1078
                    40,  0,   0,    0,    3, 0, 0, 0, 2, 0, 0,    0,    1, 0,  // width 3, height 2, 1 plane
                    8,   0,   0,    0,    0, 0, 0, 0, 0, 0, 0,    0,    0, 0,  // 8 bits, no compression
                    0,   0,   0,    0,    0, 1, 0, 0, 0, 0, 0,    0};          // 256 colours used
  // Each palette entry is four equal bytes, which makes entry i the grey level i.
  for (int i = 0; i < 256; ++i) expected.insert(expected.end(), 4, static_cast<uint8_t>(i));
  const Bytes rows = {4, 5, 6, 0, 1, 2, 3, 0};  // last image row first, padded to 4
  expected.insert(expected.end(), rows.begin(), rows.end());
  ASSERT_EQ(expected.size(), 1086u);
  EXPECT_EQ(ReadFile(PathOf("image.bmp")), expected);
}

TEST_F(ImageBuffer, InterlacedWithoutADeinterlacerIsRefusedAndReleased) {
  const QvPixelTypeID interlaced(0x2100F0);
  // Registration outlives the test within the process, so a repeated run finds the type already
  // there.
  if (!QvPixelTypeFactory::HasPixelType(interlaced)) {
    ASSERT_EQ(QvPixelTypeFactory::RegisterPixelType(interlaced, new QvPixelType(interlaced, 8, 1)), 0u);
  }
  // With a converter to the id without the 0x200000 bit, here 0x100F0, the save would have a
  // de-interlacer and the expected refusal would not occur.
  ASSERT_FALSE(QvPixelTypeFactory::HasConverter(interlaced, interlaced.Without(0x200000)));
  QvImageBuffer buffer(2, 2, interlaced.GetValue());
  ASSERT_EQ(buffer.Load(WriteFile("four", {1, 2, 3, 4}).c_str(), kGrey8, 0), 0u);
  EXPECT_EQ(buffer.Save(PathOf("out").c_str(), kGrey8, 0), QV_RESULT_NOT_FOUND);
  EXPECT_EQ(Message(buffer), "Cannot save interlaced data, no de-interlacer available");
  // A write that needs no reader left proves the image was released.
  EXPECT_EQ(buffer.Load(PathOf("four").c_str(), kGrey8, QvBuffer::FLAG_NO_DOUBLE_BUFFER), 0u) << Message(buffer);
}

TEST_F(ImageBuffer, InterlacedImagesAreDeinterlacedBeforeTheyAreWritten) {
  const QvPixelTypeID grey8i = QvPixelTypeID(kGrey8 | 0x200000);
  // The save below depends on this converter from 0x210001 to 0x10001.
  ASSERT_TRUE(QvPixelTypeFactory::HasConverter(grey8i, QvPixelTypeID(kGrey8)));
  QvImageBuffer buffer(2, 4, grey8i.GetValue());
  // The two fields one after the other; the written frame interleaves them.
  ASSERT_EQ(buffer.Load(WriteFile("fields", {1, 1, 3, 3, 2, 2, 4, 4}).c_str(), kGrey8, 0), 0u);
  ASSERT_EQ(buffer.Save(PathOf("frame").c_str(), kGrey8, 0), 0u) << Message(buffer);
  EXPECT_EQ(ReadFile(PathOf("frame")).size(), 8u);

  // An image shorter than the slot (a grab that received fewer bytes): the
  // whole frame is still converted and the capacity written, all within the
  // scratch area.
  void* data = nullptr;
  QvResultEvent* event = nullptr;
  uint32_t slot = 0;
  // The slot is filled by hand here because Load accepts only a full image. The steps go in order:
  // lock, copy, set the size, signal the end.
  ASSERT_EQ(buffer.LockForWrite(&data, &event, &slot, 0, nullptr), 0u);
  const Bytes half = {5, 5, 6, 6};
  std::copy(half.begin(), half.end(), static_cast<uint8_t*>(data));
  // Must come before the end is signalled, since that hands the slot to readers. 4 is half of the
  // 8-byte capacity.
  buffer.SetWriteSize(slot, 4);
  buffer.SignalWriteEnd(slot);
  ASSERT_EQ(buffer.Save(PathOf("short").c_str(), kGrey8, 0), 0u) << Message(buffer);
  // The length follows the 2 x 4 frame, not the 4 bytes received.
  EXPECT_EQ(ReadFile(PathOf("short")).size(), 8u);
}

TEST_F(ImageBuffer, WritesThatFailAreReported) {
  QvImageBuffer buffer(3, 2, kGrey8);
  const std::string image = WriteFile("image", {1, 2, 3, 4, 5, 6});
  ASSERT_EQ(buffer.Load(image.c_str(), kGrey8, 0), 0u);
  // On Linux /dev/full opens normally but fails writes as if the disk were full, so the error
  // arises after the open.
  EXPECT_EQ(buffer.Save("/dev/full", kBitmap8, 0), QV_RESULT_FILE_ERROR);
  EXPECT_EQ(Message(buffer), "Cannot write output file");
  // A fresh image is loaded so that the next save has one to write and fails at the file, not for
  // lack of data.
  ASSERT_EQ(buffer.Load(image.c_str(), kGrey8, 0), 0u);
  EXPECT_EQ(buffer.Save("/dev/full", kGrey8, 0), QV_RESULT_FILE_ERROR);
  ASSERT_EQ(buffer.Load(image.c_str(), kGrey8, 0), 0u);
  // The parent folder does not exist, so this save fails at the open and returns a different code
  // from a failed write.
  EXPECT_EQ(buffer.Save(PathOf("no/such/folder/x").c_str(), kGrey8, 0), QV_RESULT_CANNOT_OPEN_FILE);
  EXPECT_EQ(Message(buffer), "Cannot open input file");
}

}  // namespace
