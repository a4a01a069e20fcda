/*
 * Parses small text programs of boolean assignments and checks the resulting 256-entry table, in
 * which entry v holds the output bits for input byte v. Expected tables come from C++ rules that
 * Expected evaluates for each v, and MapOf takes a copy of the parser's table to compare as a
 * whole. Primed starts a test from a known table, so that a cleared map and an untouched one can
 * be told apart. Parse returns 0 for an accepted program, which replaces the whole table, and 18
 * for a rejected one, which must change nothing.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "QvPulseGeneratorParser.h"

namespace {

using Map = std::array<uint32_t, 256>;

// Copies the entries out, so the result can be compared by value and keeps its contents when the
// parser is used again.
Map MapOf(const QvPulseGeneratorParser& parser) {
  Map map;
  for (int i = 0; i < 256; ++i) map[i] = parser.GetSignalMap()[i];
  return map;
}

// Input n is bit n of the entry index: entry 0x80 has only input 7 set.
bool In(uint32_t v, int n) { return (v >> n) & 1u; }

// The expected table, one output at a time: output n is set in entry v when
// `rule(v)` says so. The rules are the programs' meaning written out by hand in
// C++ (left-to-right combination made explicit with parentheses).
struct Output {
  // Bit position in the table word, so output 17 becomes 0x20000.
  int n;
  std::function<bool(uint32_t)> rule;
};

// Starts from zero, so outputs without a rule must be clear in the parsed table too. Rules are
// ORed in: listing the same n twice would merge them, whereas a later assignment in a program
// replaces the earlier one.
Map Expected(const std::vector<Output>& outputs) {
  Map map{};
  for (uint32_t v = 0; v < 256; ++v) {
    for (const Output& o : outputs) {
      if (o.rule(v)) map[v] |= 1u << o.n;
    }
  }
  return map;
}

// A parser whose map holds a known, non-trivial table, to see that rejected
// programs leave it alone.
QvPulseGeneratorParser Primed() {
  QvPulseGeneratorParser parser;
  // EXPECT and not ASSERT, because ASSERT macros return without a value and cannot be used in a
  // function that returns a parser.
  EXPECT_EQ(parser.Parse("Q0=I0\nQ17=I7^I6\nQ9=!I3"), 0u);
  return parser;
}

// Has to be kept in step with the program in Primed. Entry 0 is 0x200, since only !I3 holds there,
// so this table can't be mistaken for an empty one.
const Map& PrimedMap() {
  static const Map map = Expected({{0, [](uint32_t v) { return In(v, 0); }},
                                   {17, [](uint32_t v) { return In(v, 7) != In(v, 6); }},
                                   {9, [](uint32_t v) { return !In(v, 3); }}});
  return map;
}

TEST(LutParser, ConstantsOfTheClass) {
  EXPECT_EQ(QvPulseGeneratorParser::OUTPUT_COUNT, 18u);
  EXPECT_EQ(QvPulseGeneratorParser::OUTPUT_Q0_BIT, 0x1u);
  EXPECT_EQ(QvPulseGeneratorParser::OUTPUT_Q10_BIT, 0x400u);
  EXPECT_EQ(QvPulseGeneratorParser::OUTPUT_Q17_BIT, 0x20000u);
  EXPECT_EQ(QvPulseGeneratorParser::INPUT_I0_BIT, 0x1u);
  EXPECT_EQ(QvPulseGeneratorParser::INPUT_I7_BIT, 0x80u);
}

TEST(LutParser, NewParserHasAnEmptyMap) {
  QvPulseGeneratorParser parser;
  EXPECT_EQ(MapOf(parser), Map{});
}

TEST(LutParser, SingleInputGivesTheOddEntries) {
  QvPulseGeneratorParser parser;
  ASSERT_EQ(parser.Parse("Q0=I0"), 0u);
  for (uint32_t v = 0; v < 256; ++v) EXPECT_EQ(parser.GetSignalMap()[v], v & 1u) << v;
}

TEST(LutParser, NegatedLowerCaseInputOnTheLastOutput) {
  QvPulseGeneratorParser parser;
  ASSERT_EQ(parser.Parse("q17 = !i7"), 0u);
  // I7 is clear in entries 0 to 127, so its negation sets bit 17 in exactly the lower half.
  for (uint32_t v = 0; v < 256; ++v) EXPECT_EQ(parser.GetSignalMap()[v], v < 128 ? 0x20000u : 0u) << v;
}

TEST(LutParser, OperatorsCombineFromLeftToRight) {
  QvPulseGeneratorParser parser;
  ASSERT_EQ(parser.Parse("Q1=I0|I1&I2"), 0u);
  const uint32_t* map = parser.GetSignalMap();
  EXPECT_EQ(map[1], 0u);  // only i0: (i0|i1)&i2 is false, i0|(i1&i2) would be true
  EXPECT_EQ(map[3], 0u);
  EXPECT_EQ(map[5], 2u);
  EXPECT_EQ(map[6], 2u);
  EXPECT_EQ(map[7], 2u);
  EXPECT_EQ(map[4], 0u);
  EXPECT_EQ(MapOf(parser), Expected({{1, [](uint32_t v) { return (In(v, 0) || In(v, 1)) && In(v, 2); }}}));

  // Entry 1 tells the readings apart: from left to right (1^0)&0|0 gives 0, while C precedence,
  // with & before ^, would give 1.
  ASSERT_EQ(parser.Parse("Q2=I0^I1&I2|I3"), 0u);
  EXPECT_EQ(MapOf(parser),
            Expected({{2, [](uint32_t v) { return ((In(v, 0) != In(v, 1)) && In(v, 2)) || In(v, 3); }}}));
}

// Constants don't depend on the inputs, so every entry must hold the same single bit. Had only the
// first digit been taken, Q10 would show up as bit 1 or the program would be rejected.
TEST(LutParser, TwoDigitOutputsAreNotReadAsQ1) {
  const struct {
    const char* program;
    uint32_t bits;  // set in every entry
  } cases[] = {
      {"Q10=1", 1u << 10},  {"Q1=1", 1u << 1},  {"Q17=1", 1u << 17},    {"q11=TRUE", 1u << 11}, {"Q16=1", 1u << 16},
      {"Q9=true", 1u << 9}, {"Q0=!0", 1u << 0}, {"Q3=!false", 1u << 3}, {"Q4=!FALSE", 1u << 4},
  };
  for (const auto& c : cases) {
    QvPulseGeneratorParser parser;
    ASSERT_EQ(parser.Parse(c.program), 0u) << c.program;
    for (uint32_t v = 0; v < 256; ++v) ASSERT_EQ(parser.GetSignalMap()[v], c.bits) << c.program << " entry " << v;
  }
}

// The primed outputs 0, 9 and 17 are not named in these programs, yet must be gone afterwards: a
// successful parse does not merge with the previous table.
TEST(LutParser, FalseConstantsClearTheirOutput) {
  for (const char* program : {"Q5=0", "Q5=false", "Q5=FALSE", "Q5=!1", "Q5=!true", "Q5=!TRUE"}) {
    QvPulseGeneratorParser parser = Primed();
    ASSERT_EQ(parser.Parse(program), 0u) << program;
    EXPECT_EQ(MapOf(parser), Map{}) << program;
  }
}

TEST(LutParser, ProgramsWithoutAssignmentsGiveAnEmptyMap) {
  // Bare line ends in any mix are accepted, and text behind // has no effect even if it looks like
  // an assignment. The last program has '!' (0x21) and '~' (0x7E) in a comment; 0x7F, just past
  // them, is among the rejected programs below.
  for (const char* program : {"", "   ", "\r\n", "\n\r\r\n\n\r", "// only a comment", "//a\r\n//b\n\n// c",
                              "//Q0=I0 is inside the comment", "//!~ the printable ends"}) {
    QvPulseGeneratorParser parser = Primed();
    ASSERT_EQ(parser.Parse(program), 0u) << program;
    EXPECT_EQ(MapOf(parser), Map{}) << program;
  }
}

TEST(LutParser, AssignmentsNeedNoLineEndBetweenThem) {
  QvPulseGeneratorParser parser;
  // An input name takes one digit, so the Q behind I0 can begin the next assignment. Another
  // operand in that place, as in Q0=I0I1, is an error.
  ASSERT_EQ(parser.Parse("Q0=I0Q1=I1"), 0u);
  for (uint32_t v = 0; v < 256; ++v) EXPECT_EQ(parser.GetSignalMap()[v], v & 3u) << v;
}

TEST(LutParser, CommentBehindAnAssignment) {
  QvPulseGeneratorParser parser = Primed();
  // The comment has to stop at the line end. Q1 = 0 leaves no bit of its own, so only I0 shows in
  // the table.
  ASSERT_EQ(parser.Parse("Q0 = I0 // first output\r\nQ1 = 0"), 0u);
  for (uint32_t v = 0; v < 256; ++v) EXPECT_EQ(parser.GetSignalMap()[v], v & 1u) << v;
}

TEST(LutParser, LastAssignmentToAnOutputWins) {
  QvPulseGeneratorParser parser;
  ASSERT_EQ(parser.Parse("Q0=I0\nQ0=I1"), 0u);
  // Entry 1 separates replacing from merging: I0 alone is set there, so a merged Q0 would be 1 and
  // the expected value is 0.
  for (uint32_t v = 0; v < 256; ++v) EXPECT_EQ(parser.GetSignalMap()[v], (v >> 1) & 1u) << v;
}

TEST(LutParser, WholeTablesOfLongerPrograms) {
  // The programs mix \r\n, \n, \n\r and a final \r. Negation applies to the next operand only: in
  // entry 0xC0, !I6|I7 is 0|1 = 1, whereas !(I6|I7) would be 0. In the Q8 program the last ^ takes
  // everything to its left as one operand.
  const struct {
    const char* program;
    std::vector<Output> outputs;
  } cases[] = {
      {"Q3 = (I0 ^ I1) & !(I2 | I3)\r\n"
       "Q16 = TRUE\n"
       "Q17=!false\n\r"
       "Q5=!I6|I7 // I7 or not I6\n"
       "q2=!0^i4\r",
       {{3, [](uint32_t v) { return (In(v, 0) != In(v, 1)) && !(In(v, 2) || In(v, 3)); }},
        {16, [](uint32_t) { return true; }},
        {17, [](uint32_t) { return true; }},
        {5, [](uint32_t v) { return !In(v, 6) || In(v, 7); }},
        {2, [](uint32_t v) { return !In(v, 4); }}}},
      {"Q8=((I1))&(I2|(I3&I4))^!I5",
       {{8, [](uint32_t v) { return (In(v, 1) && (In(v, 2) || (In(v, 3) && In(v, 4)))) != !In(v, 5); }}}},
      {"Q12=!(!(I0)&1)|0", {{12, [](uint32_t v) { return !(!In(v, 0) && true) || false; }}}},
      {"Q15=I7&I6&I5&I4&I3&I2&I1&I0\nQ14=I0|I1|I2|I3|I4|I5|I6|I7\nQ13=I0^I1^I2^I3^I4^I5^I6^I7",
       {{15, [](uint32_t v) { return v == 255; }},
        {14, [](uint32_t v) { return v != 0; }},
        {13, [](uint32_t v) { return __builtin_popcount(v) % 2 == 1; }}}},
  };
  for (const auto& c : cases) {
    QvPulseGeneratorParser parser;
    ASSERT_EQ(parser.Parse(c.program), 0u) << c.program;
    EXPECT_EQ(MapOf(parser), Expected(c.outputs)) << c.program;
  }
}

TEST(LutParser, EntryValuesWorkedOutByHand) {
  QvPulseGeneratorParser parser;
  ASSERT_EQ(parser.Parse("Q0=I0&I1\nQ1=I2\nQ17=!I0\nQ16=I7"), 0u);
  const uint32_t* map = parser.GetSignalMap();
  // Each value is the sum of its outputs: entry 0x04 has I2 set and I0 clear, giving Q1 (0x2) and
  // Q17 (0x20000), hence 0x20002.
  EXPECT_EQ(map[0x00], 0x20000u);
  EXPECT_EQ(map[0x01], 0x00000u);
  EXPECT_EQ(map[0x03], 0x00001u);
  EXPECT_EQ(map[0x04], 0x20002u);
  EXPECT_EQ(map[0x07], 0x00003u);
  EXPECT_EQ(map[0x80], 0x30000u);
  EXPECT_EQ(map[0xFF], 0x10003u);
}

TEST(LutParser, RejectedProgramsLeaveTheMapUnchanged) {
  // One parenthesis more than the deepest nesting that is accepted, with matching closing ones, so
  // depth is the only reason to refuse it.
  const std::string deep(QvPulseGeneratorParser::MAX_NESTING + 1, '(');
  const std::string close(QvPulseGeneratorParser::MAX_NESTING + 1, ')');
  // Tabs, control characters and bytes above 0x7E are refused even inside comments. Doubled
  // negation needs parentheses: !!I0 fails here, while !(!(I0)&1) is accepted above. The program
  // with Q2=(I1 has a complete first assignment, which must not reach the map either.
  const char* programs[] = {
      "Q0=!!I0",
      "Q0=I8",
      "Q18=I0",
      "Q0=True",
      "Q0=(I0",
      "Q0=I0)",
      "Q0=(I0))",
      "Q0=I0\t",
      "\tQ0=I0",
      "Q0\t=I0",
      "Q0=I0//caf\xc3\xa9",
      "Q0=I0//tab\tinside",
      "Q0=I0//del\x7f",
      "Q0=I0//unit\x1fseparator",
      "Q0=I0&",
      "Q0=",
      "=I0",
      "Q0I0",
      "Q0=I0I1",
      "Q0=I10",
      "Q0=!I0!I1",
      "Q0=I0&&I1",
      "Q0==I0",
      "Q0=I0\nQ2=(I1",
      "Q0=!",
      "Q0=!(I0",
      "Q0=()",
      "Q0=TRue",
      "Q0=2",
      "Q-1=I0",
      "R0=I0",
      "Q0=I0;",
      "Q0=I0\v",
      "Q0=I0/",
      "/Q0=I0",
      "Q0=I0\x01",
      "Q0=I0\x7f",
      "q0=I0&x",
  };
  for (const char* program : programs) {
    QvPulseGeneratorParser parser = Primed();
    // Confirms the starting table, as otherwise the comparison after the rejected parse would
    // prove nothing.
    ASSERT_EQ(MapOf(parser), PrimedMap());
    EXPECT_EQ(parser.Parse(program), 18u) << program;
    EXPECT_EQ(MapOf(parser), PrimedMap()) << program;
  }
  QvPulseGeneratorParser parser = Primed();
  EXPECT_EQ(parser.Parse(nullptr), 18u);
  EXPECT_EQ(parser.Parse(("Q0=" + deep + "I0" + close).c_str()), 18u);
  EXPECT_EQ(MapOf(parser), PrimedMap());
}

TEST(LutParser, FailedParseLeavesNoTreeBehind) {
  QvPulseGeneratorParser parser;
  // The first assignment completes and the second leaves nodes on the stack.
  ASSERT_EQ(parser.Parse("Q0=I0\nQ2=I2&(I1|I3"), 18u);
  // Reuses the same parser: leftovers of the failed program would make this parse fail or add bits
  // besides Q1.
  ASSERT_EQ(parser.Parse("Q1=I1"), 0u);
  for (uint32_t v = 0; v < 256; ++v) EXPECT_EQ(parser.GetSignalMap()[v], v & 2u) << v;
}

TEST(LutParser, NestingAndDepthLimits) {
  const uint32_t nesting = QvPulseGeneratorParser::MAX_NESTING;
  QvPulseGeneratorParser parser;
  // Exactly MAX_NESTING levels, the largest number allowed.
  const std::string nested = "Q0=" + std::string(nesting, '(') + "!I0" + std::string(nesting, ')');
  ASSERT_EQ(parser.Parse(nested.c_str()), 0u);
  for (uint32_t v = 0; v < 256; ++v) ASSERT_EQ(parser.GetSignalMap()[v], (v & 1u) ^ 1u) << v;

  // A chain of k operators builds a tree of depth k + 1.
  std::string chain = "Q1=I1";
  // Adds MAX_TREE_DEPTH - 1 operators, which reaches the limit exactly. ANDing I1 with itself
  // keeps its value, so the expected table stays v & 2 at any length.
  for (uint32_t k = 1; k < QvPulseGeneratorParser::MAX_TREE_DEPTH; ++k) chain += "&I1";
  ASSERT_EQ(parser.Parse(chain.c_str()), 0u);
  for (uint32_t v = 0; v < 256; ++v) ASSERT_EQ(parser.GetSignalMap()[v], v & 2u) << v;
  EXPECT_EQ(parser.Parse((chain + "&I1").c_str()), 18u);
  // substr(3) drops "Q1=", so the longest accepted expression is wrapped in a negation, which
  // alone takes it over the limit.
  EXPECT_EQ(parser.Parse(("Q1=!(" + chain.substr(3) + ")").c_str()), 18u);

  // Hostile sizes are refused without exhausting the stack.
  std::string longChain = "Q1=I1";
  for (int k = 0; k < 200000; ++k) longChain += "^I1";
  EXPECT_EQ(parser.Parse(longChain.c_str()), 18u);
  EXPECT_EQ(parser.Parse(("Q0=" + std::string(100000, '(')).c_str()), 18u);
  EXPECT_EQ(parser.Parse(("Q0=" + std::string(100000, '!') + "I0").c_str()), 18u);
  // The table still comes from the longest accepted chain, through all the rejections since.
  for (uint32_t v = 0; v < 256; ++v) ASSERT_EQ(parser.GetSignalMap()[v], v & 2u) << v;
}

TEST(LutParser, CopiesTakeTheMap) {
  QvPulseGeneratorParser parser = Primed();
  QvPulseGeneratorParser copy(parser);
  EXPECT_EQ(MapOf(copy), PrimedMap());
  QvPulseGeneratorParser assigned;
  // Assigns to an existing object, so the assignment operator runs and not the copy constructor.
  assigned = parser;
  EXPECT_EQ(MapOf(assigned), PrimedMap());
  // Changes the source after copying; the copy must keep its own table.
  ASSERT_EQ(parser.Parse("Q0=1"), 0u);
  EXPECT_EQ(MapOf(copy), PrimedMap());
}

TEST(LutParser, ParsersInSeveralThreadsDoNotMix) {
  std::vector<std::thread> threads;
  // One element per thread. These are separate bool objects, so the threads can write them without
  // a lock, which the packed bits of std::vector<bool> would not permit.
  std::array<bool, 4> good{};
  for (int t = 0; t < 4; ++t) {
    // t is captured by value because the loop goes on changing it; good is shared by reference and
    // outlives the threads, which are joined below.
    threads.emplace_back([t, &good] {
      const std::string program = "Q" + std::to_string(t) + "=I" + std::to_string(t) + "&(I4|!I5)";
      QvPulseGeneratorParser parser;
      bool ok = true;
      for (int round = 0; round < 100 && ok; ++round) {
        ok = parser.Parse(program.c_str()) == 0;
        for (uint32_t v = 0; v < 256 && ok; ++v) {
          const bool expected = In(v, t) && (In(v, 4) || !In(v, 5));
          ok = parser.GetSignalMap()[v] == (expected ? 1u << t : 0u);
        }
        // A rejected program in each round makes the error path overlap with parsing in the other
        // threads.
        ok = ok && parser.Parse("Q0=(I0") == 18;
      }
      good[t] = ok;
    });
  }
  // Results may be read only after the joins, which order the threads' writes before the checks.
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < 4; ++t) EXPECT_TRUE(good[t]) << t;
}

}  // namespace
