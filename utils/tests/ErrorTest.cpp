// Result code names and the error record kept by QvErrorInterface.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "QvErrorInterface.h"
#include "QvResultCode.h"

namespace {

// Adds nothing to its base, so the tests exercise the behaviour of QvErrorInterface itself.
struct Reporter : QvErrorInterface {};

TEST(ResultCodeNames, KnownCodesAndUndefinedAbove) {
  struct Case {
    uint32_t code;
    const char* name;
  } cases[] = {
      {0, "QV_RESULT_OK"},
      {1, "QV_RESULT_ABORTED"},
      {4, "QV_RESULT_BUFFER_TOO_SMALL"},
      {8, "QV_RESULT_CONSTRUCTOR_FAILED"},
      {17, "QV_RESULT_INTERNAL_ERROR"},
      {25, "QV_RESULT_NOT_FOUND"},
      {29, "QV_RESULT_THREAD_ERROR"},
      {30, "QV_RESULT_TIMEOUT"},
      {33, "QV_RESULT_UNEXPECTED_EXCEPTION"},
      {35, "QV_RESULT_UNSUPPORTED_CONVERSION"},
      {39, "QV_RESULT_MISSING_PACKETS"},
      {40, "Undefined status code"},
      {1040, "Undefined status code"},
      {4294967295u, "Undefined status code"},
  };
  for (const Case& c : cases) {
    // The call gets a variable of its own, so that the second check can show that the lookup left
    // its argument unchanged.
    uint32_t code = c.code;
    EXPECT_STREQ(TavrelStatusMessage(code), c.name) << c.code;
    EXPECT_EQ(code, c.code);
  }
}

TEST(ResultCodeNames, EveryCodeHasItsOwnName) {
  for (uint32_t code = 0; code <= 39; ++code) {
    // Held as a std::string so that the comparisons below look at the characters; two plain char
    // pointers would be compared by address.
    std::string name = TavrelStatusMessage(code);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(name.rfind("QV_RESULT_", 0), 0u) << code;
    // Comparing with the smaller codes alone still covers each pair once: 40 codes give 780 pairs.
    for (uint32_t other = 0; other < code; ++other) {
      EXPECT_NE(name, TavrelStatusMessage(other)) << code << " " << other;
    }
  }
  EXPECT_EQ(QV_RESULT_MISSING_PACKETS, 39u);
  EXPECT_EQ(QV_RESULT_TIMEOUT, 30u);
}

TEST(ErrorRecord, NewObjectHasNoError) {
  Reporter r;
  // The record starts with other values in its fields, so the checks prove that the read
  // overwrites them with the empty state.
  QvErrorInfo info("old", 5, "f", 3, 4);
  EXPECT_EQ(r.GetErrorInfo(&info), 0u);
  EXPECT_STREQ(info.Message, "");
  EXPECT_STREQ(info.SourceFile, "");
  EXPECT_EQ(info.ResultCode, 0u);
  EXPECT_EQ(info.SourceLine, 0u);
  EXPECT_EQ(info.SystemError, 0u);
}

TEST(ErrorRecord, LongMessageIsCutTo255) {
  Reporter r;
  // Both texts exceed the limit by different amounts, 45 and 25 characters, and each must end up
  // as exactly 255 characters.
  std::string message(300, 'm');
  std::string file(280, 'f');
  EXPECT_EQ(r.SetErrorInfo(message.c_str(), 19, file.c_str(), 77, 13), 19u);
  QvErrorInfo info;
  EXPECT_EQ(r.GetErrorInfo(&info), 19u);
  EXPECT_EQ(std::string(info.Message), std::string(255, 'm'));
  EXPECT_EQ(std::string(info.SourceFile), std::string(255, 'f'));
  EXPECT_EQ(info.SourceLine, 77u);
  EXPECT_EQ(info.SystemError, 13u);
}

TEST(ErrorRecord, NullAndShorterMessagesReplaceTheOldText) {
  Reporter r;
  r.SetErrorInfo("A message of exactly 35 characters.", 7, "a.cpp", 1, 0);
  // The second message is much shorter than the first, so a leftover tail of the old text would
  // show up in the comparison.
  r.SetErrorInfo("Error", 19, "b.cpp", 2, 0);
  QvErrorInfo info;
  r.GetErrorInfo(&info);
  EXPECT_STREQ(info.Message, "Error");
  EXPECT_STREQ(info.SourceFile, "b.cpp");

  // A null message still records the error: the text becomes empty, while the code is stored and
  // returned as usual.
  EXPECT_EQ(r.SetErrorInfo(nullptr, 6, "c.cpp", 3, 0), 6u);
  r.GetErrorInfo(&info);
  EXPECT_STREQ(info.Message, "");
  EXPECT_EQ(info.ResultCode, 6u);
}

TEST(ErrorRecord, GetWithNullPointerOnlyReturnsTheCode) {
  Reporter r;
  r.SetErrorInfo("x", 30, "f", 1, 0);
  EXPECT_EQ(r.GetErrorInfo(nullptr), 30u);
  // A second read with a real record shows that the null read did not consume the error.
  QvErrorInfo info;
  r.GetErrorInfo(&info);
  EXPECT_STREQ(info.Message, "x");
}

TEST(ErrorRecord, ClearReturnsTheOldCodeOnce) {
  Reporter r;
  r.SetErrorInfo("x", 30, "f", 1, 2);
  EXPECT_EQ(r.ClearErrorInfo(), 30u);
  // The first call has already reset the record, so the second one finds code 0.
  EXPECT_EQ(r.ClearErrorInfo(), 0u);
  QvErrorInfo info;
  r.GetErrorInfo(&info);
  EXPECT_STREQ(info.Message, "");
  EXPECT_STREQ(info.SourceFile, "");
  EXPECT_EQ(info.SystemError, 0u);
}

TEST(ErrorRecord, CopiesCarryTheLastError) {
  Reporter a;
  a.SetErrorInfo("copied", 12, "dev.cpp", 42, 5);
  // One copy is constructed and the other assigned to an existing object, because these are
  // separate operations that must both carry the whole record.
  Reporter b(a);
  Reporter c;
  c = a;
  for (const Reporter* r : {&b, &c}) {
    QvErrorInfo info;
    EXPECT_EQ(r->GetErrorInfo(&info), 12u);
    EXPECT_STREQ(info.Message, "copied");
    EXPECT_STREQ(info.SourceFile, "dev.cpp");
    EXPECT_EQ(info.SourceLine, 42u);
    EXPECT_EQ(info.SystemError, 5u);
  }
}

TEST(ErrorRecord, StoreFromRecordAndFromOtherObject) {
  // The error travels two hops, from the record into `r` and from `r` into `other`, through a
  // different argument type each time. The code 6 must come back from both calls, and the text and
  // line must survive to the end.
  const Reporter r;  // error reporting works on const objects
  QvErrorInfo thrown("Cannot open", 6, "x.cpp", 9, 2);
  EXPECT_EQ(r.SetErrorInfo(thrown), 6u);
  Reporter other;
  EXPECT_EQ(other.SetErrorInfo(r), 6u);
  QvErrorInfo info;
  other.GetErrorInfo(&info);
  EXPECT_STREQ(info.Message, "Cannot open");
  EXPECT_EQ(info.SourceLine, 9u);
}

TEST(ErrorRecord, FilledRecordCopiesTextsAndCutsLongOnes) {
  std::string longText(400, 'z');
  // The null file name has to turn into an empty string, while the 400-character message is cut
  // just as in SetErrorInfo.
  QvErrorInfo info(longText.c_str(), 1, nullptr, 2, 3);
  EXPECT_EQ(std::strlen(info.Message), 255u);
  EXPECT_STREQ(info.SourceFile, "");
  QvErrorInfo empty;
  EXPECT_STREQ(empty.Message, "");
  EXPECT_EQ(empty.ResultCode, 0u);
}

TEST(ErrorRecord, ThrownByValueAndStored) {
  Reporter r;
  auto operation = [&r]() -> uint32_t {
    try {
      throw QvErrorInfo("Device does not answer", 12, __FILE__, __LINE__, 0);
    } catch (const QvErrorInfo& e) {
      // Storing returns the stored code, so the handler can record the error and produce the
      // function's result in one statement.
      return r.SetErrorInfo(e);
    }
  };
  EXPECT_EQ(operation(), 12u);
  QvErrorInfo info;
  r.GetErrorInfo(&info);
  EXPECT_STREQ(info.Message, "Device does not answer");
}

TEST(ErrorRecord, ClassAllocationServesArraysToo) {
  Reporter* one = new Reporter;
  delete one;
  Reporter* many = new Reporter[3];
  // Using the last of three elements checks that the array form gives room for all of them, not
  // just for one object.
  many[2].SetErrorInfo("x", 1, "f", 1, 0);
  EXPECT_EQ(many[2].GetErrorInfo(nullptr), 1u);
  delete[] many;
}

}  // namespace
