/*
 * Recognises camera commands by running the grammar patterns side by side against the incoming
 * bytes. The patterns are compiled once into token lists; Start makes one candidate for each,
 * Advance moves a candidate by one byte, and Byte drops those that fail until one is complete
 * (Emit) or none is left (Fail). Feed calls Flush before each byte, so that a pause can end the
 * two commands without a fixed last byte, the ":i0" text and the bare ":E". A half-read command
 * stays in the members between calls.
 */
#include "EmuCameraParser.h"

#include <cstdlib>

namespace nvi {

namespace {

// Takes either case; Advance treats -1 as a mismatch and refuses lower case for an <H> token
// itself.
int HexValue(uint8_t b) {
  if (b >= '0' && b <= '9') return b - '0';
  if (b >= 'A' && b <= 'F') return b - 'A' + 10;
  if (b >= 'a' && b <= 'f') return b - 'a' + 10;
  return -1;
}

bool IsLetter(uint8_t b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }

}  // namespace

// The position of an entry is its identity: Compiled() keeps the same order and Candidate::entry
// indexes both. A new pattern must leave CheckGrammar() empty, since the first candidate to finish
// wins. <g> reads the field before it, so an argument must precede it, and <t> must stand last
// because EndText emits without looking at later tokens.
const std::vector<EmuCameraParser::Entry>& EmuCameraParser::Grammar() {
  static const std::vector<Entry> kGrammar = {
      // Identification and housekeeping, all camera types.
      {"v", "v"},
      {"V", "V"},
      {"AN", "AN"},
      {"AY", "AY"},
      {"T", "T"},
      {"N", "N"},
      {"n", "n<a48>"},
      {"?par", "?par"},
      {"?paw", "?paw<h2>"},
      {"?s", "?s"},
      {"?f", "?f<h6>"},
      {"?f?", "?f?"},
      {"k", "k<h1>"},
      {"l", "l<h1>"},
      {"x", "x<h2>"},
      {"x?", "x?"},
      {"on", "on<h1>"},
      {"on?", "on?"},
      {"od", "od<h2>"},
      {"od?", "od?"},
      {"pR30", "pR30"},
      {"pr", "pr<h1>"},
      {"pc", "pc"},
      {"fc", "fc"},
      {"c", "c"},
      {"pfx", "pfx"},
      // Register set of types 1 to 5.
      {"r", "r<x1><h3>"},
      {"a", "a<d1><h2>"},
      {"a?", "a<d1>?"},
      {"S", "S<h6>"},
      {"F", "F<d6>"},
      {"P", "P<d6>"},
      {"L", "L"},
      {"w", "w"},
      {"Dcs00", "Dcs00"},
      {"Dcr01", "Dcr01"},
      {"Dfr01", "Dfr01"},
      {"Dci0", "Dci0<h1>"},
      {"Dcl00", "Dcl00<u>"},
      // Memory set, all types.
      {"R1", "R1<h8>"},
      {"R2", "R2<h8>"},
      {"R3", "R3<h8>"},
      {"z1", "z1"},
      {"z2", "z2"},
      {"z3", "z3"},
      {"z4", "z4"},
      {"z6", "z6"},
      {"i0", "i0<t>"},
      {"i1", "i1<a16>"},
      {"i2", "i2<a16>"},
      {"i3", "i3<a16>"},
      {"I0", "I0"},
      {"I1", "I1"},
      {"I2", "I2"},
      {"I3", "I3"},
      {"W", "W"},
      {"md", "md<h8>"},
      {"md?", "md?"},
      // Newer set of types 6 and 7.
      {"me?", "me?"},
      {"m", "m<H1><h8>"},
      {"m?", "m<H1>?"},
      {"h1", "h1<h3><h3><h3><h3>"},
      {"h2", "h2<h3><h3><h3><h3>"},
      {"h?", "h?"},
      {"d", "d<h3><h3><h3><h3>"},
      {"d?", "d?"},
      {"q", "q<h6>"},
      {"q?", "q?"},
      {"t", "t<h6>"},
      {"t?", "t?"},
      {"Q", "Q<h4>"},
      {"Q?", "Q?"},
      {"B", "B<h2>"},
      {"B?", "B?"},
      {"j", "j<h4>"},
      {"j?", "j?"},
      {"GR", "GR<h4>"},
      {"GW", "GW<h4><g>"},
      // Erasing before a download (":E" of type 3 is cut by the parser).
      {"ERASEEPCS1", "ERASEEPCS1"},
      {"ERASEEPCS2", "ERASEEPCS2"},
      {"ERASEAPP", "ERASEAPP"},
  };
  return kGrammar;
}

// The width sets how many digits ":GW" takes after the address: four after 0x0A08, two after
// 0x0A00, none after 0x0D28.
const std::vector<EmuCameraParser::GRegister>& EmuCameraParser::GRegisters() {
  static const std::vector<GRegister> kRegisters = {
      {0x0A00, 2},  // image trigger on
      {0x0A08, 4},  // trigger area left, relative to the window
      {0x0A10, 4},  // width
      {0x0A18, 4},  // top
      {0x0A20, 4},  // height
      {0x0A28, 2},  // threshold
      {0x0A30, 2},  // release count
      {0x0A38, 2},  // trigger line visible
      {0x07B8, 2},  // SD-card writing status (read only)
      {0x0D28, 0},  // abort SD-card writing (written without a value)
  };
  return kRegisters;
}

// Callers must keep 0 and -1 apart: Advance completes a ":GW" command on the first and fails it on
// the second. The ":GR" pattern takes its four digits without this lookup.
int EmuCameraParser::GRegisterWidth(uint32_t address) {
  for (const GRegister& r : GRegisters())
    if (r.address == address) return r.width;
  return -1;
}

// Built once, on first use. "a<d1><h2>" becomes three tokens: the literal "a", d with count 1 and
// h with count 2.
const std::vector<std::vector<EmuCameraParser::Token>>& EmuCameraParser::Compiled() {
  static const std::vector<std::vector<Token>> kCompiled = [] {
    std::vector<std::vector<Token>> all;
    for (const Entry& e : Grammar()) {
      std::vector<Token> tokens;
      for (const char* p = e.pattern; *p;) {
        if (*p != '<') {
          tokens.push_back({'L', *p, 1});
          ++p;
          continue;
        }
        Token t{p[1], 0, 1};
        char* end = nullptr;
        // strtoul stops at the ">", so "<a48>" gives 48; a token without a number, such as <t>,
        // keeps count 1.
        if (p[2] != '>') t.count = static_cast<uint32_t>(std::strtoul(p + 2, &end, 10));
        tokens.push_back(t);
        while (*p && *p != '>') ++p;
        if (*p) ++p;
      }
      all.push_back(std::move(tokens));
    }
    return all;
  }();
  return kCompiled;
}

// Tries every ordered pair and returns the first clash. Byte emits as soon as one candidate is
// done, so a pattern that begins another would make the longer one unreachable.
std::string EmuCameraParser::CheckGrammar() {
  // A full pattern that another one begins with: the literal prefix of the
  // shorter one leads into the longer one, token by token.
  const auto& compiled = Compiled();
  for (size_t a = 0; a < compiled.size(); ++a) {
    for (size_t b = 0; b < compiled.size(); ++b) {
      if (a == b || compiled[a].size() > compiled[b].size()) continue;
      bool prefix = true;
      for (size_t i = 0; i < compiled[a].size() && prefix; ++i) {
        const Token& x = compiled[a][i];
        const Token& y = compiled[b][i];
        if (x.kind == 'L' && y.kind == 'L') {
          prefix = x.literal == y.literal;
        } else if (x.kind == 'L' || y.kind == 'L') {
          // A literal facing an argument clashes if the argument would take that character. In
          // "m<H1><h8>" and "md<h8>" the "d" faces <H1>, which refuses lower case, so the two stay
          // distinct; <h1> in that place would be a clash.
          const char lit = x.kind == 'L' ? x.literal : y.literal;
          const char kind = x.kind == 'L' ? y.kind : x.kind;
          prefix = kind == 'a' || kind == 't' || (kind == 'd' && lit >= '0' && lit <= '9') ||
                   ((kind == 'h' || kind == 'x') && HexValue(lit) >= 0) ||
                   (kind == 'H' && HexValue(lit) >= 0 && !(lit >= 'a' && lit <= 'f'));
        } else {
          prefix = x.kind == y.kind && x.count == y.count;
        }
      }
      if (prefix) return std::string(Grammar()[a].pattern) + " / " + Grammar()[b].pattern;
    }
  }
  return {};
}

EmuCameraParser::EmuCameraParser() { (void)Compiled(); }

void EmuCameraParser::Reset() {
  inCommand_ = false;
  textColon_ = false;
  candidates_.clear();
  text_.clear();
}

void EmuCameraParser::Start(int64_t time) {
  (void)time;
  inCommand_ = true;
  pastMnemonic_ = false;
  textColon_ = false;
  text_ = ":";
  candidates_.clear();
  for (size_t i = 0; i < Grammar().size(); ++i) {
    Candidate c;
    c.entry = i;
    candidates_.push_back(std::move(c));
  }
}

EmuCameraParser::Step EmuCameraParser::Advance(Candidate& c, uint8_t byte) const {
  const std::vector<Token>& tokens = Compiled()[c.entry];
  const Token& t = tokens[c.token];
  bool tokenDone = false;
  switch (t.kind) {
    case 'L':
      if (byte != static_cast<uint8_t>(t.literal)) return FAIL;
      tokenDone = true;
      break;
    case 'h':
    case 'x':
    case 'H':
    case 'd': {
      int v = HexValue(byte);
      if (t.kind == 'd' && (byte < '0' || byte > '9')) v = -1;
      if (t.kind == 'H' && byte >= 'a' && byte <= 'f') v = -1;
      if (v < 0) return FAIL;
      // For <h3> the digits "1A0" run through 1, 26 and 416, and 416 is stored at the third. The
      // grammar asks for at most 8 hex digits, so a field fits 32 bits.
      c.value = c.value * (t.kind == 'd' ? 10 : 16) + static_cast<uint64_t>(v);
      if (++c.done == t.count) {
        c.fields.push_back(static_cast<uint32_t>(c.value));
        c.value = 0;
        tokenDone = true;
      }
      break;
    }
    case 'a':
      c.data.push_back(static_cast<char>(byte));
      tokenDone = ++c.done == t.count;
      break;
    case 'u': {
      // hex8 byte count, hex4 check digits, "1", "00000000", the bytes.
      const uint32_t at = c.done++;
      if (at < 12) {
        const int v = HexValue(byte);
        if (v < 0) return FAIL;
        c.value = c.value * 16 + static_cast<uint64_t>(v);
        if (at == 7 || at == 11) {
          c.fields.push_back(static_cast<uint32_t>(c.value));
          c.value = 0;
          if (at == 7) {
            // Refused before a payload byte is taken, so a wrong count cannot make the parser
            // collect more than kUploadMax bytes.
            if (c.fields.back() > kUploadMax) return FAIL;
            c.uploadCount = c.fields.back();
          }
        }
      } else if (at == 12) {
        if (byte != '1') return FAIL;
      } else if (at < 21) {
        if (byte != '0') return FAIL;
        // With a count of 0 no payload byte will come to finish the token, so it ends at the last
        // zero.
        tokenDone = at == 20 && c.uploadCount == 0;
      } else {
        c.data.push_back(static_cast<char>(byte));
        tokenDone = c.data.size() == c.uploadCount;
      }
      break;
    }
    case 'g': {
      const int width = GRegisterWidth(c.fields.back());
      const int v = HexValue(byte);
      if (v < 0 || width <= 0) return FAIL;
      c.value = c.value * 16 + static_cast<uint64_t>(v);
      if (++c.done == static_cast<uint32_t>(width)) {
        c.fields.push_back(static_cast<uint32_t>(c.value));
        c.value = 0;
        tokenDone = true;
      }
      break;
    }
    default:
      return FAIL;
  }
  if (!tokenDone) return MORE;
  c.done = 0;
  ++c.token;
  // A ":GW" register takes its value width from the address just read; an
  // address that is no register ends the command as malformed.
  if (c.token < tokens.size() && tokens[c.token].kind == 'g') {
    const int width = GRegisterWidth(c.fields.back());
    if (width < 0) return FAIL;
    // ":GW0D28" has no value: stepping over <g> leaves no token, so the command is DONE at the
    // last address digit.
    if (width == 0) ++c.token;
  }
  return c.token == tokens.size() ? DONE : MORE;
}

void EmuCameraParser::Emit(const Candidate& c, int64_t time, std::vector<EmuCameraCommand>& out) {
  EmuCameraCommand cmd;
  cmd.name = Grammar()[c.entry].name;
  cmd.text = text_;
  cmd.fields = c.fields;
  cmd.data = c.data;
  cmd.time = time;
  if (cmd.name == "Dcl00" && cmd.fields.size() == 2) {
    uint8_t c0 = 0, c1 = 0;
    // Even offsets go into c0, odd ones into c1: the bytes 01 02 03 04 give c0 = 02 and c1 = 06,
    // so the check field must be 0x0206. A mismatch sets badCheck but leaves the status OK.
    for (size_t i = 0; i < cmd.data.size(); ++i) (i % 2 == 0 ? c0 : c1) ^= static_cast<uint8_t>(cmd.data[i]);
    cmd.badCheck = cmd.fields[1] != (static_cast<uint32_t>(c0) << 8 | c1);
  }
  out.push_back(std::move(cmd));
  inCommand_ = false;
  candidates_.clear();
  text_.clear();
}

// A ":" that breaks a command opens the next one: ":R1:v" reports ":R1" as malformed and then
// reads ":v". Any other offending byte stays in the reported text.
void EmuCameraParser::Fail(uint8_t byte, int64_t time, std::vector<EmuCameraCommand>& out) {
  const bool restart = byte == ':';
  if (restart) text_.pop_back();
  EmuCameraCommand cmd;
  cmd.status = pastMnemonic_ ? EmuCameraCommand::MALFORMED : EmuCameraCommand::UNKNOWN;
  cmd.text = text_;
  cmd.time = time;
  out.push_back(std::move(cmd));
  inCommand_ = false;
  candidates_.clear();
  text_.clear();
  if (restart) Start(time);
}

void EmuCameraParser::EndText(int64_t time, std::vector<EmuCameraCommand>& out) {
  Candidate c = candidates_.front();
  Emit(c, time, out);
}

void EmuCameraParser::Byte(uint8_t byte, int64_t time, std::vector<EmuCameraCommand>& out) {
  if (!inCommand_) {
    if (byte == ':')
      Start(time);
    else
      ++skipped_;
    return;
  }
  // ":E" alone (type 3's erase) is the beginning of the longer erase
  // commands: it ends at a byte that is not their "R".
  if (text_ == ":E" && byte != 'R') {
    EmitBareErase(time, out);
    // No command is open now, so the byte either starts one or is counted as skipped.
    Byte(byte, time, out);
    return;
  }
  // The ":i0" text: the single candidate stands at its <t> token.
  if (candidates_.size() == 1 && Compiled()[candidates_[0].entry][candidates_[0].token].kind == 't') {
    Candidate& c = candidates_[0];
    // The held ":" is judged by the byte after it: in "12:30" the "3" is no letter and the colon
    // joins the text, while ":v" ends the text and is read as a command.
    if (textColon_) {
      textColon_ = false;
      if (IsLetter(byte) || byte == '?') {
        EndText(time, out);
        Start(time);
        Byte(byte, time, out);
        return;
      }
      c.data.push_back(':');
      text_.push_back(':');
      // The held ":" can be the 32nd character; the text is then full and the present byte falls
      // outside it.
      if (c.data.size() >= kTextMax) {
        EndText(time, out);
        Byte(byte, time, out);
        return;
      }
    }
    if (byte == ':') {
      textColon_ = true;
      return;
    }
    c.data.push_back(static_cast<char>(byte));
    text_.push_back(static_cast<char>(byte));
    if (c.data.size() >= kTextMax) EndText(time, out);
    return;
  }
  text_.push_back(static_cast<char>(byte));
  size_t kept = 0;
  for (size_t i = 0; i < candidates_.size(); ++i) {
    Candidate& c = candidates_[i];
    const Step s = Advance(c, byte);
    if (s == FAIL) continue;
    if (s == DONE) {
      // Moved out first because Emit clears candidates_, the vector that c refers into.
      Candidate done = std::move(c);
      Emit(done, time, out);
      return;
    }
    if (kept != i) candidates_[kept] = std::move(c);
    ++kept;
  }
  candidates_.resize(kept);
  if (candidates_.empty()) {
    Fail(byte, time, out);
    return;
  }
  // Decides between UNKNOWN and MALFORMED in Fail, and stays set until the next Start. After ":m"
  // an <H1> may already follow, so ":mz" is MALFORMED; after ":z" only literals can follow, so
  // ":zz" is UNKNOWN.
  for (const Candidate& c : candidates_)
    if (Compiled()[c.entry][c.token].kind != 'L') pastMnemonic_ = true;
}

// "E" cannot be a Grammar() entry, as it would begin "ERASEAPP" and the others, so its command is
// put together here.
void EmuCameraParser::EmitBareErase(int64_t time, std::vector<EmuCameraCommand>& out) {
  EmuCameraCommand cmd;
  cmd.name = "E";
  cmd.text = text_;
  cmd.time = time;
  out.push_back(std::move(cmd));
  inCommand_ = false;
  candidates_.clear();
  text_.clear();
}

// Commands ended by silence carry the time of their last byte, not the time the pause was noticed.
// Other half-read commands go on waiting, however long the pause.
void EmuCameraParser::Flush(int64_t time, std::vector<EmuCameraCommand>& out) {
  if (inCommand_ && text_ == ":E" && time - lastTime_ >= kTextSilenceNs) {
    EmitBareErase(lastTime_, out);
    return;
  }
  if (!inCommand_ || candidates_.size() != 1) return;
  const Candidate& c = candidates_[0];
  if (Compiled()[c.entry][c.token].kind != 't' || time - lastTime_ < kTextSilenceNs) return;
  // A ":" still held after the pause is not part of the text; it opens a new command, dated to
  // when it arrived.
  const bool colon = textColon_;
  textColon_ = false;
  EndText(lastTime_, out);
  if (colon) Start(lastTime_);
}

// Flush must run before lastTime_ moves, as it measures the gap before this byte. Bytes of one
// call share one time, so a pause shows only at the first of them.
void EmuCameraParser::Feed(const uint8_t* data, size_t size, int64_t time, std::vector<EmuCameraCommand>& out) {
  for (size_t i = 0; i < size; ++i) {
    Flush(time, out);
    Byte(data[i], time, out);
    lastTime_ = time;
  }
}

}  // namespace nvi
