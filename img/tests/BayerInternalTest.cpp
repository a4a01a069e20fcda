// Bayer converters seen from inside the library: the frame preparation,
// guard pages around the frames, and the factory's Bayer registrations.

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <vector>

#include "BayerClasses.h"
#include "BayerFrame.h"
#include "BayerInteriorRows.h"
#include "BayerOracle.h"
#include "QvComplexConverter.h"
#include "QvIdentityConverter.h"
#include "QvPixelTypeFactory.h"
#include "QvRGBFilter.h"
#include "QvRegistryContents.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Checks the Bayer converters from the bottom up: frame preparation and row kernels called
// directly, whole frames set against inaccessible pages, then the converters the factory hands
// out. The kernel tests run a chosen version and its portable counterpart on the same random lines
// and compare whole output buffers. The guard page test takes its expected frames from the oracle.
// The registry tests compare lists of type ids and the identity of shared stages, then send one
// picture through Through in several layouts, which must give equal output. The random generators
// have fixed seeds, so a failure repeats.
TEST(BayerPrepare, OffsetsPhasesAndLines) {
  int32_t phase[2] = {-1, -1}, offsets[36] = {};
  uint32_t lines = 0;
  // No pattern bit is set in the flags here, so the default 0x40 has to come back as the effective
  // flags. The call passes three line counts, 480, 500 and 600, and the smallest wins.
  EXPECT_EQ(bayer::PrepareFrame(0, 0x40, 640, 480, 500, 600, phase, offsets, lines), 0x40u);
  // The table holds one row per source line (above, same, below). Within a row come three groups
  // of four: same column, left neighbour, right neighbour. The four entries of a group step by two
  // pixels, so entry 4 is -640 - 1 = -641, the left neighbour in the line above.
  const int32_t expected[36] = {-640, -638, -636, -634, -641, -639, -637, -635, -639, -637, -635, -633,
                                0,    2,    4,    6,    -1,   1,    3,    5,    1,    3,    5,    7,
                                640,  642,  644,  646,  639,  641,  643,  645,  641,  643,  645,  647};
  EXPECT_TRUE(std::equal(offsets, offsets + 36, expected));
  EXPECT_EQ(phase[0], 2);
  EXPECT_EQ(phase[1], 1);
  EXPECT_EQ(lines, 480u);  // the lines actually converted: limited by both frames

  // The two phases of a pattern add up to 3. With several pattern bits set the lowest one decides:
  // 0x60 behaves like 0x20 and 0xC0 like 0x40, although the returned flags keep all the bits that
  // were passed.
  struct Case {
    uint32_t flags, even, odd;
  } cases[] = {{0x10, 0, 3}, {0x20, 1, 2}, {0x40, 2, 1}, {0x80, 3, 0}, {0x60, 1, 2}, {0xF0, 0, 3}, {0xC0, 2, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(bayer::PrepareFrame(c.flags | 0x100, 0x10, 8, 4, 4, 2, phase, offsets, lines), c.flags | 0x100);
    EXPECT_EQ(uint32_t(phase[0]), c.even) << c.flags;
    EXPECT_EQ(uint32_t(phase[1]), c.odd) << c.flags;
    EXPECT_EQ(lines, 2u);
  }
}

// The vectorised column kernel, in the version chosen for this processor,
// against its baseline version, on random lines of many lengths and starts.
TEST(BayerInteriorColumns, VersionsAgree) {
  std::mt19937 random(11);
  const size_t width = 1200;
  // Three lines stored back to back: the one above, the one converted and the one below. The
  // kernels read one column to either side, so the largest case just fits: start 3 plus 1196
  // columns plus one neighbour is 1200.
  Bytes lines(3 * width);
  for (auto& b : lines) b = static_cast<unsigned char>(random());
  for (bayer::Output output : {bayer::Output::RGB24, bayer::Output::RGB32}) {
    const size_t bytes = output == bayer::Output::RGB24 ? 3 : 4;
    for (ptrdiff_t count : {2, 30, 32, 34, 62, 64, 66, 254, 256, 258, 510, 1196}) {
      for (ptrdiff_t start : {1, 2, 3}) {
        // The two low bits of kind are the two switches of the kernel, so 0 to 3 runs through
        // their four combinations.
        for (int kind = 0; kind < 4; ++kind) {
          // Both buffers start with the same filler and are compared whole, so a byte written by
          // just one version outside its columns shows up as well as a wrong colour.
          Bytes fast(width * bytes, 0x11), portable(width * bytes, 0x11);
          const unsigned char* line = lines.data() + width + start;
          bayer::InteriorColumns8(line, line - width, line + width, count, kind & 1, kind & 2, output,
                                  fast.data() + bytes * start);
          bayer::InteriorColumns8Portable(line, line - width, line + width, count, kind & 1, kind & 2, output,
                                          portable.data() + bytes * start);
          EXPECT_EQ(fast, portable) << count << " " << start << " " << kind;
        }
      }
    }
  }
}

TEST(BayerInteriorColumns, WordVersionsAgree) {
  std::mt19937 random(13);
  const size_t width = 700;
  // Samples are two bytes wide here, so the line distances and start offsets passed to the kernels
  // are in bytes: 2 * width for a line, 2 for a column.
  Bytes lines(3 * width * 2);
  for (auto& b : lines) b = static_cast<unsigned char>(random());
  for (bayer::Output output : {bayer::Output::RGB24, bayer::Output::RGB32, bayer::Output::RGB48}) {
    const size_t bytes = oracle::BytesPerPixel(output == bayer::Output::RGB24   ? oracle::Out::RGB24
                                               : output == bayer::Output::RGB32 ? oracle::Out::RGB32
                                                                                : oracle::Out::RGB48);
    for (ptrdiff_t count : {2, 14, 16, 18, 30, 32, 34, 62, 64, 66, 254, 256, 258, 696}) {
      for (int kind = 0; kind < 4; ++kind) {
        // The shift 36 is larger than a 32-bit value is wide. The oracle masks shifts with 31,
        // which turns 36 into 4; here both versions must treat it alike.
        for (uint32_t shift : {2u, 4u, 36u}) {
          Bytes fast(width * bytes, 0x11), portable(width * bytes, 0x11);
          const unsigned char* line = lines.data() + 2 * width + 2;
          bayer::InteriorColumns16(line, line - 2 * width, line + 2 * width, count, kind & 1, kind & 2, output, shift,
                                   fast.data() + bytes);
          bayer::InteriorColumns16Portable(line, line - 2 * width, line + 2 * width, count, kind & 1, kind & 2, output,
                                           shift, portable.data() + bytes);
          EXPECT_EQ(fast, portable) << count << " " << kind;
        }
      }
    }
  }
}

// Every explicit row kernel the processor has (AVX-512, AVX2, none) against
// the baseline loops: counts around the 32- and 64-column steps, lines
// starting at odd and even columns, both green phases and both line colours
// (the four Bayer phases), bytes written only within the columns.
TEST(BayerInteriorColumns, EveryRowSetAgreesWithTheBaseline) {
  std::mt19937 random(17);
  const size_t width = 1400;
  Bytes lines(3 * width * 2);
  for (auto& b : lines) b = static_cast<unsigned char>(random());
  // The counts sit on and just beside multiples of 32 and 64, where a kernel passes from whole
  // steps to the remaining columns. Even the largest, 1278 from start 4, leaves the right
  // neighbour well inside the 1400 columns.
  const std::vector<ptrdiff_t> counts = {2, 30, 32, 62, 64, 66, 94, 96, 126, 128, 130, 190, 192, 194, 254, 256, 258, 1278};
  for (bayer::RowSet set : {bayer::RowSet::Avx512, bayer::RowSet::Avx2, bayer::RowSet::Loops}) {
    // A set the processor lacks is skipped, so which sets are really compared depends on the
    // machine that runs the test.
    if (!bayer::RowSetAvailable(set)) continue;
    SCOPED_TRACE(set == bayer::RowSet::Avx512 ? "AVX-512" : set == bayer::RowSet::Avx2 ? "AVX2" : "loops");
    for (bayer::Output output : {bayer::Output::RGB24, bayer::Output::RGB32}) {
      const size_t bytes = output == bayer::Output::RGB24 ? 3 : 4;
      for (ptrdiff_t count : counts) {
        for (ptrdiff_t start : {1, 2, 3, 4}) {
          for (int kind = 0; kind < 4; ++kind) {
            Bytes fast(width * bytes, 0x11), portable(width * bytes, 0x11);
            const unsigned char* line = lines.data() + width + start;
            bayer::InteriorColumns8(set, line, line - width, line + width, count, kind & 1, kind & 2, output,
                                    fast.data() + bytes * start);
            bayer::InteriorColumns8Portable(line, line - width, line + width, count, kind & 1, kind & 2, output,
                                            portable.data() + bytes * start);
            // ASSERT ends the test at the first difference, which keeps one broken kernel from
            // printing a message for each of the many combinations.
            ASSERT_EQ(fast, portable) << "bytes, count " << count << " start " << start << " kind " << kind;
          }
        }
      }
    }
    for (bayer::Output output : {bayer::Output::RGB24, bayer::Output::RGB32, bayer::Output::RGB48}) {
      const size_t bytes = output == bayer::Output::RGB24 ? 3 : output == bayer::Output::RGB32 ? 4 : 6;
      for (ptrdiff_t count : counts) {
        if (count > ptrdiff_t(width) - 8) continue;
        for (ptrdiff_t start : {1, 2}) {
          for (int kind = 0; kind < 4; ++kind) {
            // The shift matters for the 8-bit outputs, where it selects which bits of a word are
            // kept. In the oracle's rules RGB48 stores the whole word and ignores it.
            for (uint32_t shift : {0u, 4u}) {
              Bytes fast(width * bytes, 0x11), portable(width * bytes, 0x11);
              const unsigned char* line = lines.data() + 2 * width + 2 * start;
              bayer::InteriorColumns16(set, line, line - 2 * width, line + 2 * width, count, kind & 1, kind & 2,
                                       output, shift, fast.data() + bytes * start);
              bayer::InteriorColumns16Portable(line, line - 2 * width, line + 2 * width, count, kind & 1, kind & 2,
                                               output, shift, portable.data() + bytes * start);
              ASSERT_EQ(fast, portable) << "words, count " << count << " start " << start << " kind " << kind;
            }
          }
        }
      }
    }
  }
}

// A buffer with an inaccessible page right before or right after its bytes.
class Guarded {
 public:
  // Rounds the size up to whole pages and adds one guard page at each end. Only one end of the
  // data touches a guard page, chosen by guardAfter, so a caller has to build both placements to
  // cover both ends.
  Guarded(size_t size, bool guardAfter) {
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    // With 4096-byte pages, a size of 18 gives one data page and two guard pages, 12288 bytes.
    m_length = (size + page - 1) / page * page + 2 * page;
    m_map = static_cast<unsigned char*>(
        ::mmap(nullptr, m_length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    EXPECT_NE(m_map, MAP_FAILED);
    ::mprotect(m_map, page, PROT_NONE);
    ::mprotect(m_map + m_length - page, page, PROT_NONE);
    // For the same 18 bytes, guardAfter puts the data at offset 12288 - 4096 - 18 = 8174, so that
    // it ends at 8192, where the last page begins. Otherwise it starts at 4096, right behind the
    // first page.
    m_data = guardAfter ? m_map + m_length - page - size : m_map + page;
    m_size = size;
  }
  ~Guarded() { ::munmap(m_map, m_length); }
  // The object owns its mapping; a copy would unmap the same pages a second time.
  Guarded(const Guarded&) = delete;
  Guarded& operator=(const Guarded&) = delete;
  unsigned char* data() { return m_data; }
  size_t size() const { return m_size; }

 private:
  unsigned char* m_map;
  // Points into the mapping and is not released itself; the destructor needs m_map and m_length.
  unsigned char* m_data;
  // m_length covers the whole mapping with its guard pages, m_size only the bytes the caller asked
  // for.
  size_t m_length, m_size;
};

// Every class, both methods, the frame's last byte against a guard page (and
// then its first byte), destinations as tall as the source or taller: no
// access outside the source or destination frame (a fault ends the test), and
// the oracle's result.
TEST(BayerGuardPages, NothingOutsideTheFrames) {
  std::mt19937 random(7);
  int failures = 0;
  for (const BayerClass& bc : AllBayerClasses()) {
    auto converter = bc.make();
    const uint32_t sourceBytes = bc.kind == oracle::Kind::Byte8 ? 1 : 2;
    for (uint32_t width = 2; width <= 9; ++width) {
      for (uint32_t lines = 2; lines <= 5; ++lines) {
        for (uint32_t extraLines : {0u, 3u}) {
          for (bool after : {true, false}) {
            for (uint32_t method : {0u, 0x100u}) {
              // The region asks for lines + extraLines, so with extra lines it is taller than the
              // source. A 5-line source with 3 extra lines is asked for 8, and the converter has
              // to stop after 5 instead of reading into the guard page.
              const oracle::Conversion c{bc.kind,       bc.out, bc.rggbFamily,      bc.shift, width,
                                         lines,         width,  lines + extraLines, width,    lines + extraLines,
                                         0x80 | method, 0};
              Guarded source(size_t{width} * lines * sourceBytes, after);
              for (size_t i = 0; i < source.size(); ++i) source.data()[i] = static_cast<unsigned char>(random());
              Guarded destination(oracle::DestinationSize(c), after);
              std::fill(destination.data(), destination.data() + destination.size(), 0x5A);
              // The expected frame starts as a copy of the filled destination, because the oracle
              // writes only converted pixels; the comparison then covers the untouched bytes too.
              Bytes expected(destination.data(), destination.data() + destination.size());
              // The converter is called without a filter below, so its result is measured against
              // these: 8 bits for byte sources, 16 for word sources.
              static const QvRGBFilter identity8(8), identity16(16);
              oracle::Convert(c, sourceBytes == 1 ? identity8 : identity16, source.data(), expected);
              EXPECT_EQ(converter->Convert(source.data(), c.sourceWidth, c.sourceHeight, destination.data(),
                                           c.destinationWidth, c.destinationHeight, c.width, c.lines, c.flags, 0),
                        0u);
              // The counter only advances on a mismatch, and the first five are reported. Later
              // ones stay silent, but by then the test has failed anyway.
              if (!std::equal(expected.begin(), expected.end(), destination.data()) && failures++ < 5) {
                ADD_FAILURE() << bc.name << " " << width << "x" << lines << " +" << extraLines << " method " << method;
              }
            }
          }
        }
      }
    }
  }
}

// --- Registrations ---

bool IsBayer(uint32_t id) { return (id & 0x300FF) >= 0x20010 && (id & 0x300FF) <= 0x20015; }

// IsBayer masks out the variant bits, so 0x1420012 counts as 0x20012. The two totals match the
// lists checked below: 10 + 18 + 8 types and 48 + 94 + 44 pairs for the three groups of sources. A
// new Bayer registration therefore has to change a total as well as a list.
TEST(BayerRegistry, BayerTypesAndPairs) {
  const auto types = QvRegisteredPixelTypes();
  const auto pairs = QvRegisteredConverterPairs();
  EXPECT_EQ(std::count_if(types.begin(), types.end(), IsBayer), 36);
  EXPECT_EQ(std::count_if(pairs.begin(), pairs.end(), [](const auto& p) { return IsBayer(p.first); }), 186);
  // Which destinations each Bayer source reaches.
  auto destinations = [&](uint32_t source) {
    // The list keeps the registry's order and is compared as a vector, so the expected lists must
    // be ascending and the registry must report destinations that way.
    std::vector<uint32_t> list;
    for (const auto& p : pairs)
      if (p.first == source) list.push_back(p.second);
    return list;
  };
  const std::vector<uint32_t> rgb = {0x20001, 0x20002, 0x20003, 0x820002};
  const std::vector<uint32_t> rgbAnd48 = {0x20001, 0x20002, 0x20003, 0x20004, 0x820002};
  const std::vector<uint32_t> rgbAnd48n = {0x20001, 0x20002, 0x20003, 0x120004, 0x820002};
  const std::vector<uint32_t> rgbAndBoth = {0x20001, 0x20002, 0x20003, 0x20004, 0x120004, 0x820002};
  for (uint32_t s : {0x20010u, 0x20013u}) {
    EXPECT_EQ(destinations(s), rgb);
    for (uint32_t tap : {0x1000000u, 0x2000000u, 0x4000000u, 0x8000000u}) {
      // A source with a tap bit also converts to its plain id. Sorting puts that id in its place:
      // for 0x20010 it lands between 0x20003 and 0x820002.
      std::vector<uint32_t> withPlain = {s};
      withPlain.insert(withPlain.begin(), rgb.begin(), rgb.end());
      std::sort(withPlain.begin(), withPlain.end());
      EXPECT_EQ(destinations(s | tap), withPlain);
    }
  }
  for (uint32_t s : {0x20011u, 0x20014u}) {
    EXPECT_EQ(destinations(s), rgbAnd48);
    EXPECT_EQ(destinations(s | 0x100000), rgbAnd48n);
    for (uint32_t tap : {0u, 0x1000000u, 0x2000000u, 0x4000000u, 0x8000000u})
      EXPECT_EQ(destinations(s | 0x400000 | tap), rgbAnd48);
    // With 0x200000 set, the source additionally reaches the id without that bit.
    std::vector<uint32_t> interlaced = {0x20001, 0x20002, 0x20003, 0x20004, s, 0x820002};
    std::sort(interlaced.begin(), interlaced.end());
    EXPECT_EQ(destinations(s | 0x200000), interlaced);
    // Here the extra destination keeps 0x100000 and drops only 0x200000, and the 48-bit output is
    // 0x120004 in place of 0x20004.
    std::vector<uint32_t> interlacedNormalized = {0x20001, 0x20002, 0x20003, 0x120004, s | 0x100000, 0x820002};
    std::sort(interlacedNormalized.begin(), interlacedNormalized.end());
    EXPECT_EQ(destinations(s | 0x300000), interlacedNormalized);
  }
  for (uint32_t s : {0x20012u, 0x20015u}) {
    EXPECT_EQ(destinations(s), rgbAnd48);
    EXPECT_EQ(destinations(s | 0x100000), rgbAnd48n);
    // The packed 12-bit sources reach both 0x20004 and 0x120004, unlike the packed sources of the
    // group above, which reach only the first.
    EXPECT_EQ(destinations(s | 0x400000), rgbAndBoth);
    EXPECT_EQ(destinations(s | 0x1400000), rgbAndBoth);
  }
}

// With the Bayer units the matrix is complete.
TEST(BayerRegistry, AllTypesAndPairs) {
  // These totals count every registration, not just the Bayer ones, so adding any type or pair
  // means updating them.
  EXPECT_EQ(QvRegisteredPixelTypes().size(), 125u);
  EXPECT_EQ(QvRegisteredConverterPairs().size(), 527u);
}

TEST(BayerRegistry, ChainsAndSharedStages) {
  const auto& packed = QvPixelTypeFactory::GetConverter(QvPixelTypeID(0x420011), QvPixelTypeID(0x20002));
  const auto* chain = dynamic_cast<const QvComplexConverter*>(&packed);
  // The checks below dereference the chain, so the test must stop here if the cast gave null.
  ASSERT_NE(chain, nullptr);
  EXPECT_EQ(chain->GetFirst().GetDestinationType(), QvPixelTypeID(0x20011));
  EXPECT_EQ(chain->GetSecond().GetSourceType(), QvPixelTypeID(0x20011));

  const auto* dual = dynamic_cast<const QvComplexConverter*>(
      &QvPixelTypeFactory::GetConverter(QvPixelTypeID(0x1020010), QvPixelTypeID(0x20002)));
  ASSERT_NE(dual, nullptr);
  // Compares addresses, not types: a chain has to use the very converter objects that the factory
  // returns for its two steps.
  EXPECT_EQ(&dual->GetSecond(), &QvPixelTypeFactory::GetConverter(QvPixelTypeID(0x20010), QvPixelTypeID(0x20002)));
  EXPECT_EQ(&dual->GetFirst(), &QvPixelTypeFactory::GetConverter(QvPixelTypeID(0x1020010), QvPixelTypeID(0x20010)));

  const auto* interlaced = dynamic_cast<const QvComplexConverter*>(
      &QvPixelTypeFactory::GetConverter(QvPixelTypeID(0x320014), QvPixelTypeID(0x120004)));
  ASSERT_NE(interlaced, nullptr);
  // Removing 0x200000 from 0x320014 gives 0x120014, the type in the middle of this chain.
  EXPECT_EQ(&interlaced->GetSecond(),
            &QvPixelTypeFactory::GetConverter(QvPixelTypeID(0x120014), QvPixelTypeID(0x120004)));
  EXPECT_NE(dynamic_cast<const QvIdentityConverter*>(
                &QvPixelTypeFactory::GetConverter(QvPixelTypeID(0x320014), QvPixelTypeID(0x120014))),
            nullptr);
}

// Packs 12-bit samples two into three bytes (first sample in bits 0-11).
Bytes Pack12(const std::vector<unsigned>& samples) {
  Bytes bytes;
  // Takes samples in pairs; an odd last one would be dropped, so callers pass an even number.
  for (size_t i = 0; i + 1 < samples.size(); i += 2) {
    const unsigned a = samples[i], b = samples[i + 1];
    bytes.push_back(static_cast<unsigned char>(a));
    // The middle byte is shared: the high four bits of a go below, the low four bits of b above.
    // For a = 0xABC and b = 0x123 the three bytes are 0xBC, 0x3A, 0x12.
    bytes.push_back(static_cast<unsigned char>((a >> 8) | ((b & 0xF) << 4)));
    bytes.push_back(static_cast<unsigned char>(b >> 4));
  }
  return bytes;
}

// Writes each sample as a little-endian word after shifting it. With shift 4, 0xABC becomes
// 0xABC0, stored as 0xC0, 0xAB.
Bytes Words(const std::vector<unsigned>& samples, unsigned shift = 0) {
  Bytes bytes;
  for (unsigned s : samples) {
    bytes.push_back(static_cast<unsigned char>(s << shift));
    bytes.push_back(static_cast<unsigned char>((s << shift) >> 8));
  }
  return bytes;
}

// Converts a whole frame with the factory's converter for the pair and returns the output. The
// buffer is sized from the converter's own bytes per pixel and prefilled with 0xEE, so two results
// compare equal only if they also leave the same bytes unwritten.
Bytes Through(uint32_t source, uint32_t destination, const Bytes& frame, uint32_t width, uint32_t lines,
              uint32_t flags) {
  EXPECT_TRUE(QvPixelTypeFactory::HasConverter(QvPixelTypeID(source), QvPixelTypeID(destination)));
  const QvPixelConverter& c = QvPixelTypeFactory::GetConverter(QvPixelTypeID(source), QvPixelTypeID(destination));
  Bytes out(size_t{width} * lines * c.GetDestinationByteSize(), 0xEE);
  EXPECT_EQ(c.Convert(frame.data(), width, lines, out.data(), width, lines, width, lines, flags, 0), 0u);
  return out;
}

// Packed and dual-tap packed 12-bit frames give the colours of the same
// samples unpacked; normalized RGB48 holds them from the top bit.
TEST(BayerRegistry, PackedTwelveBitChainsGiveTheColoursOfTheirSamples) {
  std::mt19937 random(3);
  const uint32_t width = 8, lines = 4;
  std::vector<unsigned> picture(width * lines);
  for (unsigned& s : picture) s = random() & 0xFFF;
  // Dual-tap, left then right: the pairs of a line hold picture columns k and
  // width / 2 + k.
  std::vector<unsigned> dualTap;
  // For a line of 8 samples this pushes columns 0, 4, 1, 5, 2, 6, 3, 7, so each packed pair holds
  // one sample from either half.
  for (uint32_t y = 0; y < lines; ++y) {
    for (uint32_t k = 0; k < width / 2; ++k) {
      dualTap.push_back(picture[y * width + k]);
      dualTap.push_back(picture[y * width + width / 2 + k]);
    }
  }
  for (uint32_t plain : {0x20012u, 0x20015u}) {
    for (uint32_t flags : {0u, 0x100u, 0x180u}) {
      for (uint32_t destination : {0x20001u, 0x20002u, 0x820002u, 0x20003u, 0x20004u}) {
        // The unpacked words are the reference; both packed layouts hold the same picture and must
        // give the same bytes.
        const Bytes expected = Through(plain, destination, Words(picture), width, lines, flags);
        EXPECT_EQ(Through(plain | 0x400000, destination, Pack12(picture), width, lines, flags), expected);
        EXPECT_EQ(Through(plain | 0x1400000, destination, Pack12(dualTap), width, lines, flags), expected)
            << std::hex << plain << " to " << destination;
      }
      // The normalized source takes its 12-bit samples in the upper bits of the word, hence the
      // shift by 4.
      const Bytes normalized = Through(plain | 0x100000, 0x120004, Words(picture, 4), width, lines, flags);
      EXPECT_EQ(Through(plain | 0x400000, 0x120004, Pack12(picture), width, lines, flags), normalized);
      EXPECT_EQ(Through(plain | 0x1400000, 0x120004, Pack12(dualTap), width, lines, flags), normalized);
      // Top-aligned: red of the first pixel of a replicated GRBG frame is
      // sample 1 shifted left by 4 (RGGB: sample 0).
      const unsigned red = (plain == 0x20012u && flags == 0 ? picture[1] : picture[0]) << 4;
      if (flags == 0) {
        // Reads the first pixel's red as a little-endian word. This ties the result to a known
        // sample, where the comparisons above only show that the chains agree with each other.
        EXPECT_EQ(normalized[0] | (normalized[1] << 8), red);
      }
    }
  }
}

TEST(BayerRegistry, InterlacedFramesAreTakenApartFirst) {
  // 4 x 4 GRBG 10: field of lines 0 and 2, then field of lines 1 and 3.
  std::vector<unsigned> picture(16);
  // Distinct values, so a swapped line changes the result; the largest, 753, still fits in 10
  // bits.
  for (unsigned i = 0; i < 16; ++i) picture[i] = 50 * i + 3;
  std::vector<unsigned> fields;
  for (unsigned y : {0u, 2u, 1u, 3u})
    for (unsigned x = 0; x < 4; ++x) fields.push_back(picture[4 * y + x]);
  for (uint32_t flags : {0u, 0x100u}) {
    EXPECT_EQ(Through(0x220011, 0x20002, Words(fields), 4, 4, flags),
              Through(0x20011, 0x20002, Words(picture), 4, 4, flags));
  }
}

}  // namespace
