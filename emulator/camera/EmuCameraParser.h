#pragma once

// Cuts the byte stream a host sends to the camera into commands, however the
// stream is split into writes. A command is ":" + a mnemonic + its argument
// of fixed width (hexadecimal, decimal, a register digit), a query ending in
// "?", or a mnemonic with a payload taken by length (":n" + 48 bytes, the
// ":Dcl00" table upload, the 16 characters of ":i1" to ":i3"). The text of
// ":i0" has no fixed length: it ends before a ":" that is followed by a
// letter or "?", after 20 ms without a byte, or at 32 characters. ":E", the
// beginning of the erase commands, is a command of its own when the byte
// after it is not "R" or after 20 ms without a byte.
// Mnemonics are case-sensitive (":md" is not ":mD"); hexadecimal argument
// digits and the register digit of ":r" are read in either case. Bytes
// outside commands (CR, LF, blanks, the markers of a register-8 upload) are
// skipped; an unknown or malformed command is reported and skipping goes on
// to the next ":".
// The grammar is one table (Grammar()); no full pattern is the beginning of
// another, so a command is complete at its last byte. No lock: its owner
// feeds it from one thread at a time.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace nvi {

struct EmuCameraCommand {
  enum Status { OK, UNKNOWN, MALFORMED };
  Status status = OK;
  std::string name;              // grammar name ("R1", "m?", ...); empty unless OK
  std::string text;              // the bytes as received, from the ":" on
  std::vector<uint32_t> fields;  // numeric arguments in order
  std::string data;              // payload: ":n" block, info texts, upload bytes
  bool badCheck = false;         // ":Dcl00": the check digits do not match the bytes
  int64_t time = 0;              // when the last byte arrived (ns)
};

class EmuCameraParser {
 public:
  struct Entry {
    const char* name;
    // Literal characters and, in angle brackets, argument tokens:
    // <hN> N hex digits, <HN> N upper-case hex digits (a register index),
    // <xN> N register digits (hex, either case), <dN> N decimal digits,
    // <aN> N bytes of any value, <t> the ":i0" text, <u> the table upload,
    // <g> the value of a ":GW" register (its width by the address).
    const char* pattern;
  };
  // The ":GR"/":GW" registers: address and value width in hex digits
  // (0: written without a value).
  struct GRegister {
    uint16_t address;
    uint8_t width;
  };

  static const std::vector<Entry>& Grammar();
  static const std::vector<GRegister>& GRegisters();
  // Width of a ":GR"/":GW" register, -1 for an address that is not one.
  static int GRegisterWidth(uint32_t address);
  // An empty text when no pattern of the grammar is the beginning of another
  // one; else the two patterns.
  static std::string CheckGrammar();

  static constexpr int64_t kTextSilenceNs = 20 * 1000000LL;
  static constexpr size_t kTextMax = 32;
  static constexpr uint32_t kUploadMax = 8192;

  EmuCameraParser();

  // Bytes that arrived at `time`; completed commands are appended to `out`.
  void Feed(const uint8_t* data, size_t size, int64_t time, std::vector<EmuCameraCommand>& out);
  // Ends an ":i0" text after 20 ms of silence.
  void Flush(int64_t time, std::vector<EmuCameraCommand>& out);
  // Drops a command begun (the camera went deaf).
  void Reset();
  size_t SkippedBytes() const { return skipped_; }

 private:
  struct Token {
    char kind;  // 'L' literal, 'h', 'H', 'x', 'd', 'a', 't', 'u', 'g'
    char literal;
    uint32_t count;
  };
  struct Candidate {
    size_t entry;
    size_t token = 0;
    uint32_t done = 0;  // characters of the current token taken
    uint64_t value = 0;
    std::vector<uint32_t> fields;
    std::string data;
    uint32_t uploadCount = 0;  // <u>: the payload length
  };
  enum Step { FAIL, MORE, DONE };

  static const std::vector<std::vector<Token>>& Compiled();
  Step Advance(Candidate& c, uint8_t byte) const;
  void Byte(uint8_t byte, int64_t time, std::vector<EmuCameraCommand>& out);
  void Start(int64_t time);
  void Emit(const Candidate& c, int64_t time, std::vector<EmuCameraCommand>& out);
  void Fail(uint8_t byte, int64_t time, std::vector<EmuCameraCommand>& out);
  void EndText(int64_t time, std::vector<EmuCameraCommand>& out);
  void EmitBareErase(int64_t time, std::vector<EmuCameraCommand>& out);

  bool inCommand_ = false;
  bool pastMnemonic_ = false;  // some candidate reached an argument
  bool textColon_ = false;     // ":i0" text: a ":" waits for the byte after it
  std::string text_;
  std::vector<Candidate> candidates_;
  int64_t lastTime_ = 0;
  size_t skipped_ = 0;
};

}  // namespace nvi
