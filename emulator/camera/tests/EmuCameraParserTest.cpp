// The emulated camera's command parser against hand-written byte streams.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EmuCameraParser.h"

namespace {

using nvi::EmuCameraCommand;
using nvi::EmuCameraParser;

// Nanoseconds in a millisecond. The times given to Feed and Flush are in nanoseconds.
constexpr int64_t kMs = 1000000;

// Feeds the bytes without a Flush, so a command that is still open stays in p and the next call
// can go on with it. The bytes of one call share the time t, so byByte changes how they are cut
// into writes but puts no silence between them.
std::vector<EmuCameraCommand> Parse(EmuCameraParser& p, const std::string& s, int64_t t = 0, bool byByte = false) {
  std::vector<EmuCameraCommand> out;
  if (byByte) {
    // The pointer is to the loop's own copy of one character, so it is good for this Feed only.
    for (char c : s) p.Feed(reinterpret_cast<const uint8_t*>(&c), 1, t, out);
  } else {
    p.Feed(reinterpret_cast<const uint8_t*>(s.data()), s.size(), t, out);
  }
  return out;
}

// A whole stream at time 0, then a second of silence.
std::vector<EmuCameraCommand> Parse(const std::string& s, bool byByte = false) {
  EmuCameraParser p;
  std::vector<EmuCameraCommand> out = Parse(p, s, 0, byByte);
  // Far beyond the 20 ms of silence that complete an open ":E" or ":i0" text, so callers get those
  // commands too.
  p.Flush(1000 * kMs, out);
  return out;
}

// The bytes sent and what the parser must make of them. The numbers are already decoded in fields,
// and data holds the bytes or text carried along; ExpectCommands also compares text with what the
// parser took as the command.
struct Case {
  std::string text;
  std::string name;
  std::vector<uint32_t> fields;
  std::string data;
};

// One hand-written command for every mnemonic of the command set.
const std::vector<Case>& AllMnemonics() {
  // Digits are not read alike everywhere: ":F090000" gives decimal 90000, ":q0003E8" gives
  // hexadecimal 0x3E8 = 1000. A register digit is a field of its own, as in ":rA364" with 10 and
  // 0x364. In ":GW" the address decides how many digits follow: two for 0A00, four for 0A08, none
  // for 0D28. The name block is 40 + 8 bytes, and its tail needs the explicit length 8 because it
  // starts with a NUL.
  static const std::vector<Case> kCases = {
      {":v", "v", {}, ""},
      {":V", "V", {}, ""},
      {":AN", "AN", {}, ""},
      {":AY", "AY", {}, ""},
      {":T", "T", {}, ""},
      {":N", "N", {}, ""},
      {":n" + std::string(40, 'A') + std::string("\x00\x01\x27\x10:b\x27\x10", 8), "n", {},
       std::string(40, 'A') + std::string("\x00\x01\x27\x10:b\x27\x10", 8)},
      {":?par", "?par", {}, ""},
      {":?paw81", "?paw", {0x81}, ""},
      {":?s", "?s", {}, ""},
      {":?fD02907", "?f", {0xD02907}, ""},
      {":?f?", "?f?", {}, ""},
      {":k1", "k", {1}, ""},
      {":l2", "l", {2}, ""},
      {":x01", "x", {1}, ""},
      {":x?", "x?", {}, ""},
      {":on3", "on", {3}, ""},
      {":on?", "on?", {}, ""},
      {":od63", "od", {0x63}, ""},
      {":od?", "od?", {}, ""},
      {":pR30", "pR30", {}, ""},
      {":pr3", "pr", {3}, ""},
      {":pc", "pc", {}, ""},
      {":fc", "fc", {}, ""},
      {":c", "c", {}, ""},
      {":pfx", "pfx", {}, ""},
      {":r6031", "r", {6, 0x031}, ""},
      {":rA364", "r", {10, 0x364}, ""},
      {":rd3FF", "r", {13, 0x3FF}, ""},
      {":a50C", "a", {5, 0x0C}, ""},
      {":a1?", "a?", {1}, ""},
      {":S60E403", "S", {0x60E403}, ""},
      {":F090000", "F", {90000}, ""},
      {":P100000", "P", {100000}, ""},
      {":L", "L", {}, ""},
      {":w", "w", {}, ""},
      {":Dcs00", "Dcs00", {}, ""},
      {":Dcr01", "Dcr01", {}, ""},
      {":Dfr01", "Dfr01", {}, ""},
      {":Dci01", "Dci0", {1}, ""},
      // Four bytes 01 02 03 04: c0 = 01 ^ 03 = 02, c1 = 02 ^ 04 = 06.
      {":Dcl00" "00000004" "0206" "1" "00000000" "\x01\x02\x03\x04", "Dcl00", {4, 0x0206}, "\x01\x02\x03\x04"},
      {":R100000005", "R1", {5}, ""},
      {":R292345678", "R2", {0x92345678}, ""},
      {":R300000803", "R3", {0x803}, ""},
      {":R3400007D0", "R3", {0x400007D0}, ""},
      {":z1", "z1", {}, ""},
      {":z2", "z2", {}, ""},
      {":z3", "z3", {}, ""},
      {":z4", "z4", {}, ""},
      {":z6", "z6", {}, ""},
      {":i0" "14.03.2007 22:00:00", "i0", {}, "14.03.2007 22:00:00"},
      {":i1invalid!invalid!", "i1", {}, "invalid!invalid!"},
      {":i20000028000000050", "i2", {}, "0000028000000050"},
      {":i3C0001400invalid!", "i3", {}, "C0001400invalid!"},
      {":I0", "I0", {}, ""},
      {":I1", "I1", {}, ""},
      {":I2", "I2", {}, ""},
      {":I3", "I3", {}, ""},
      {":W", "W", {}, ""},
      {":md00000001", "md", {1}, ""},
      {":md?", "md?", {}, ""},
      {":me?", "me?", {}, ""},
      {":mD12345678", "m", {13, 0x12345678}, ""},
      {":mB40000000", "m", {11, 0x40000000}, ""},
      {":mE?", "m?", {14}, ""},
      {":h1000000500400", "h1", {0, 0, 0x500, 0x400}, ""},
      {":h2010002500400", "h2", {0x010, 0x002, 0x500, 0x400}, ""},
      {":h?", "h?", {}, ""},
      {":d000000500400", "d", {0, 0, 0x500, 0x400}, ""},
      {":d?", "d?", {}, ""},
      {":q0003E8", "q", {1000}, ""},
      {":q?", "q?", {}, ""},
      {":t0001F4", "t", {500}, ""},
      {":t?", "t?", {}, ""},
      {":Q0400", "Q", {0x400}, ""},
      {":Q?", "Q?", {}, ""},
      {":B64", "B", {0x64}, ""},
      {":B?", "B?", {}, ""},
      {":j0003", "j", {3}, ""},
      {":j?", "j?", {}, ""},
      {":GR0A08", "GR", {0x0A08}, ""},
      {":GR07B8", "GR", {0x07B8}, ""},
      {":GW0A0001", "GW", {0x0A00, 1}, ""},
      {":GW0A080010", "GW", {0x0A08, 0x10}, ""},
      {":GW0D28", "GW", {0x0D28}, ""},
      {":ERASEEPCS1", "ERASEEPCS1", {}, ""},
      {":ERASEEPCS2", "ERASEEPCS2", {}, ""},
      {":ERASEAPP", "ERASEAPP", {}, ""},
  };
  return kCases;
}

// Expects complete commands without error. A failed count check leaves this helper only; the
// calling test goes on.
void ExpectCommands(const std::vector<EmuCameraCommand>& got, const std::vector<Case>& want) {
  // Has to come before the loop, which indexes got by the size of want.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(want[i].text);
    EXPECT_EQ(got[i].status, EmuCameraCommand::OK);
    EXPECT_EQ(got[i].name, want[i].name);
    EXPECT_EQ(got[i].fields, want[i].fields);
    EXPECT_EQ(got[i].data, want[i].data);
    EXPECT_EQ(got[i].text, want[i].text);
    EXPECT_FALSE(got[i].badCheck);
  }
}

TEST(EmuCameraParser, NoPatternBeginsAnother) { EXPECT_EQ(EmuCameraParser::CheckGrammar(), ""); }

// The same cases run three ways: each alone, all joined in one write, and all joined with one byte
// per write. The results must be equal, so neither a neighbouring command nor the cut between
// writes may change what is parsed.
TEST(EmuCameraParser, EveryMnemonicAloneInOneStreamAndOneBytePerWrite) {
  std::string stream;
  for (const Case& c : AllMnemonics()) {
    ExpectCommands(Parse(c.text), {c});
    // ":i0" text runs to the next ":" and a letter, so each case can follow another.
    stream += c.text;
  }
  // Every grammar entry is covered by a case.
  for (const EmuCameraParser::Entry& e : EmuCameraParser::Grammar()) {
    bool covered = false;
    // Matched by name, so several cases may serve one entry, as the two for "R3" do. A new grammar
    // entry without a case fails here and is named in the message.
    for (const Case& c : AllMnemonics()) covered |= c.name == e.name;
    EXPECT_TRUE(covered) << e.name;
  }
  ExpectCommands(Parse(stream), AllMnemonics());
  ExpectCommands(Parse(stream, true), AllMnemonics());
}

// ":E" is also the beginning of ":ERASEAPP", so it cannot be reported when its last byte arrives.
// A ":" that ends it must still open the next command, while a CR that ends it belongs to none.
TEST(EmuCameraParser, ShortEraseEndsAtAByteOtherThanRAndAfterSilence) {
  ExpectCommands(Parse(":E:v"), {{":E", "E", {}, ""}, {":v", "v", {}, ""}});
  ExpectCommands(Parse(":E\r:ERASEAPP"), {{":E", "E", {}, ""}, {":ERASEAPP", "ERASEAPP", {}, ""}});
  // Alone, it waits for the next byte or 20 ms of silence.
  EmuCameraParser parser;
  std::vector<EmuCameraCommand> out;
  parser.Feed(reinterpret_cast<const uint8_t*>(":E"), 2, 0, out);
  parser.Flush(19 * 1000000LL, out);
  EXPECT_TRUE(out.empty());
  // Exactly 20 ms is enough; the limit is inclusive.
  parser.Flush(20 * 1000000LL, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].name, "E");
}

TEST(EmuCameraParser, CaseOfMnemonicsMattersCaseOfRegisterDigitsDoesNot) {
  // "md" is a mnemonic of its own, while "mD" is "m" with register digit D = 13.
  ExpectCommands(Parse(":md00000001:mD12345678"), {{":md00000001", "md", {1}, ""},
                                                     {":mD12345678", "m", {13, 0x12345678}, ""}});
  ExpectCommands(Parse(":me?:mE?"), {{":me?", "me?", {}, ""}, {":mE?", "m?", {14}, ""}});
  // Here the case selects the command and with it the layout: "R1" takes eight digits as one
  // value, "r" takes one register digit and three value digits.
  ExpectCommands(Parse(":R1000000AB:r1020"), {{":R1000000AB", "R1", {0xAB}, ""}, {":r1020", "r", {1, 0x020}, ""}});
  // With "r" both cases of the digit mean the same register, d and D = 13. The reported text keeps
  // the letters as they were sent.
  ExpectCommands(Parse(":rd123:rD123:rf04B:rF04b"), {{":rd123", "r", {13, 0x123}, ""},
                                                      {":rD123", "r", {13, 0x123}, ""},
                                                      {":rf04B", "r", {15, 0x04B}, ""},
                                                      {":rF04b", "r", {15, 0x04B}, ""}});
}

TEST(EmuCameraParser, TextOfInfoZeroEndsBeforeColonAndLetterAfterSilenceOrAt32) {
  // Two commands in one write; the ":" of the time does not end the text.
  ExpectCommands(Parse(":i0" "14.03.2007 22:00:00" ":R100000005"),
                 {{":i014.03.2007 22:00:00", "i0", {}, "14.03.2007 22:00:00"}, {":R100000005", "R1", {5}, ""}});
  // A "?" after the colon ends the text as a letter does. The digit after the colon in "12:00"
  // does not.
  ExpectCommands(Parse(":i0" "12:00" ":?par"), {{":i012:00", "i0", {}, "12:00"}, {":?par", "?par", {}, ""}});
  // 32 characters at most; what follows is outside any command.
  ExpectCommands(Parse(":i0" + std::string(40, 'x') + ":v"),
                 {{":i0" + std::string(32, 'x'), "i0", {}, std::string(32, 'x')}, {":v", "v", {}, ""}});

  // 20 ms without a byte end the text, also one whose last byte is ":".
  EmuCameraParser p;
  EXPECT_TRUE(Parse(p, ":i0AB", 0).empty());
  EXPECT_TRUE(Parse(p, "CD", 19 * kMs).empty());  // 19 ms: the text goes on
  // The two writes come back as one text. This write is 21 ms after the last byte at 19 ms, and
  // the parser returns the finished text ahead of the command that came with it.
  ExpectCommands(Parse(p, ":z1", 40 * kMs), {{":i0ABCD", "i0", {}, "ABCD"}, {":z1", "z1", {}, ""}});
  // The last ":" may be part of the text or open a command, so the parser has to hold it back
  // until more is known.
  EXPECT_TRUE(Parse(p, ":i0EF:", 50 * kMs).empty());
  std::vector<EmuCameraCommand> out;
  // 10 ms after the last byte, too early; the Flush at 70 ms makes it 20.
  p.Flush(60 * kMs, out);
  EXPECT_TRUE(out.empty());
  p.Flush(70 * kMs, out);
  ExpectCommands(out, {{":i0EF", "i0", {}, "EF"}});
  // The ":" held back was left out of the text but not lost: with the "v" sent now it makes ":v".
  ExpectCommands(Parse(p, "v", 71 * kMs), {{":v", "v", {}, ""}});
}

TEST(EmuCameraParser, RequestTextsWithSeveralCommandsAndSkippedBytes) {
  // The correction registers: R, six exchange parameters OR 512, R.
  const std::string request337 = ":r8005:r8201:r8202:r8203:r8234:r8205:r82FF:r8005";
  // OR 512 sets bit 0x200, so the parameter 0x34 goes out as ":r8234" and 0xFF as ":r82FF".
  const std::vector<uint32_t> values = {0x005, 0x201, 0x202, 0x203, 0x234, 0x205, 0x2FF, 0x005};
  std::vector<Case> want;
  for (uint32_t v : values) {
    // Three characters, three digits and the closing NUL take 7 of the 8 bytes.
    char text[8];
    std::snprintf(text, sizeof text, ":r8%03X", v);
    want.push_back({text, "r", {8, v}, ""});
  }
  ExpectCommands(Parse(request337), want);
  ExpectCommands(Parse(request337, true), want);

  // A pairwise register-8 upload of 16 entries: CR LF after each setting,
  // the markers "  " + " 0" + " 16" and "  " + " 1" + " 16".
  std::string upload = ":r8005\r\n";
  want = {{":r8005", "r", {8, 0x005}, ""}};
  for (int j = 0; j < 2; ++j) {
    for (int i = 0; i < 16; ++i) {
      char text[8];
      // The entries run on over both blocks: j = 1, i = 15 is entry 31, sent as ":r821F".
      std::snprintf(text, sizeof text, ":r8%03X", 0x200 | (j * 16 + i));
      upload += text;
      want.push_back({text, "r", {8, static_cast<uint32_t>(0x200 | (j * 16 + i))}, ""});
    }
    upload += "   " + std::to_string(j) + " 16\r\n";
  }
  upload += ":r8005\r\n";
  want.push_back({":r8005", "r", {8, 0x005}, ""});
  EmuCameraParser p;
  ExpectCommands(Parse(p, upload), want);
  // Bytes outside commands are counted, not reported: 2 for the first CR LF, 9 for each marker
  // line (three blanks, the digit, " 16", CR LF) and 2 for the last CR LF, 22 together.
  EXPECT_EQ(p.SkippedBytes(), 2u + 2 * 9 + 2);
}

TEST(EmuCameraParser, UnknownAndMalformedCommandsAreReportedAndSkippedToTheNextColon) {
  // UNKNOWN means that no mnemonic fits, MALFORMED that the mnemonic fits but what follows it does
  // not. The text kept ends where the parser gave up: ":Zq1" leaves ":Z", ":r6G1" leaves ":r6G",
  // and the rest is dropped up to the next colon. In "::T" the first colon is reported alone and
  // the second opens ":T". ":GW1234" is refused only after all four address digits.
  const std::vector<EmuCameraCommand> got = Parse(":Zq1:v:r6G1:z1::T:R4000:GW1234:a1?");
  const std::vector<std::pair<EmuCameraCommand::Status, std::string>> want = {
      {EmuCameraCommand::UNKNOWN, ":Z"},     {EmuCameraCommand::OK, ":v"},
      {EmuCameraCommand::MALFORMED, ":r6G"}, {EmuCameraCommand::OK, ":z1"},
      {EmuCameraCommand::UNKNOWN, ":"},      {EmuCameraCommand::OK, ":T"},
      {EmuCameraCommand::UNKNOWN, ":R4"},  {EmuCameraCommand::MALFORMED, ":GW1234"},
      {EmuCameraCommand::OK, ":a1?"},
  };
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].status, want[i].first) << i;
    EXPECT_EQ(got[i].text, want[i].second) << i;
  }
}

TEST(EmuCameraParser, PayloadsAreTakenByLengthAndUploadChecksAreVerified) {
  // A name block holding ":" and CR bytes is not cut.
  std::string block(48, ' ');
  // With the next byte this puts a whole ":v" inside the block, which must stay data because the
  // block is taken as 48 bytes.
  block[3] = ':';
  block[4] = 'v';
  block[10] = '\r';
  ExpectCommands(Parse(":n" + block + ":N", true), {{":n" + block, "n", {}, block}, {":N", "N", {}, ""}});

  // 640 bytes of a column upload: c0 the XOR of the even bytes, c1 of the odd.
  std::string data;
  uint8_t c0 = 0, c1 = 0;
  for (int i = 0; i < 640; ++i) {
    // The mask keeps the bytes in 0 to 127: i = 3 gives 111, i = 4 gives 148 & 127 = 20. The bytes
    // run through all 128 values, so ":" is among the payload too.
    const uint8_t b = static_cast<uint8_t>((i * 37) & 0x7F);
    data.push_back(static_cast<char>(b));
    (i % 2 ? c1 : c0) ^= b;
  }
  char head[32];
  // The length is in hexadecimal, 640 as "00000280", then c0, c1, the flag "1" and eight zeros.
  // That makes 27 characters, which fit head with their NUL.
  std::snprintf(head, sizeof head, ":Dcl00%08X%02X%02X100000000", 640u, c0, c1);
  std::vector<EmuCameraCommand> got = Parse(std::string(head) + data + ":v", true);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].name, "Dcl00");
  // Both check bytes share one field with c0 in the high byte, so 02 and 06 would give 0x0206.
  EXPECT_EQ(got[0].fields, (std::vector<uint32_t>{640, static_cast<uint32_t>(c0 << 8 | c1)}));
  EXPECT_EQ(got[0].data, data);
  EXPECT_FALSE(got[0].badCheck);
  // One flipped bit in c1 and the same payload: the upload is still reported as one command, but
  // with badCheck set.
  std::snprintf(head, sizeof head, ":Dcl00%08X%02X%02X100000000", 640u, c0, c1 ^ 1);
  got = Parse(std::string(head) + data);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_TRUE(got[0].badCheck);
  // An empty upload is complete after its header; a wrong flag is malformed.
  ExpectCommands(Parse(":Dcl000000000000001" "00000000" ":v"),
                 {{":Dcl000000000000001" "00000000", "Dcl00", {0, 0}, ""}, {":v", "v", {}, ""}});
  // The flag is 2 here instead of 1. The announced four bytes are never sent, so the refusal
  // cannot depend on the payload.
  got = Parse(":Dcl000000000400002" "00000000");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].status, EmuCameraCommand::MALFORMED);
}

}  // namespace
