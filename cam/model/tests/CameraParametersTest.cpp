// The camera's named parameter table and the gain and offset information.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "EmulatedInterface.h"
#include "QvCameraInterface.h"
#include "QvGrabber.h"
#include "QvResultCode.h"

namespace {

using PT = QvCameraInterface::ParameterType;

// Re-declares three inherited methods as public, so that the tests can declare parameters, add
// enumeration texts and switch the auto implementation from outside the camera.
struct TableCamera : QvCameraInterface {
  TableCamera(QvGrabber* grabber, const QvCameraLimits& limits) : QvCameraInterface(grabber, limits) {}
  using QvCameraInterface::AddEnumParameterValue;
  using QvCameraInterface::AddParameter;
  using QvCameraInterface::SetAutoParameterImplementation;
};

// GainAndOffsetInformation steps over the gain range of -100 to 100 and the offset range of -20 to
// 20 by one, with -101 and 21, so change them together. With a gain count of 2, gain 2 exists
// there but has no name.
QvCameraLimits Limits() {
  QvCameraLimits l;
  l.mMaxSizeX = l.mMaxSizeY = 16383;
  l.mMaxOffsetX = l.mMaxOffsetY = 16383;
  l.mMaxDecimationX = l.mMaxDecimationY = 16;
  l.mMaxTapQuantity = 4;
  l.mGainCount = 2;
  l.mMinGain = -100;
  l.mMaxGain = 100;
  l.mMinOffset = -20;
  l.mMaxOffset = 20;
  l.AddPixelTypeInfo("Grayscale 8", 0x10001, 1);
  return l;
}

struct CameraParameters : EmulatedInterface {
  void SetUp() override {
    EmulatedInterface::SetUp();
    // Each test has an interface of its own: the tests run side by side in
    // processes of their own, and two emulators on one address would share
    // its datagrams.
    const std::string address = AddressOfThisTest();
    Start(address.c_str());
    // In googletest a failed ASSERT here skips the test body but still runs TearDown, which may
    // then find the camera empty; resetting an empty pointer does nothing.
    ASSERT_EQ(grabber->Connect(Config(address.c_str()), QvGrabber::FLAG_REUSE_SETTINGS), 0u);
    camera = std::make_unique<TableCamera>(grabber.get(), Limits());
    ASSERT_EQ(camera->GetErrorInfo(nullptr), 0u) << Message(*camera);
  }
  void TearDown() override {
    // The camera was given a bare pointer to the grabber, so it goes first; the grabber in turn
    // goes before the emulated interface is torn down.
    camera.reset();
    grabber.reset();
    EmulatedInterface::TearDown();
  }
  static std::string AddressOfThisTest() {
    // The test's name picks the address. Both variable octets lie in 1 to 250: a hash of 1000
    // gives 1000 % 250 + 1 = 1 and 1000 / 250 % 250 + 1 = 5.
    const size_t h = std::hash<std::string>{}(::testing::UnitTest::GetInstance()->current_test_info()->name());
    return "127.1." + std::to_string(h % 250 + 1) + "." + std::to_string(h / 250 % 250 + 1);
  }
  std::unique_ptr<QvGrabber> grabber = std::make_unique<QvGrabber>();
  std::unique_ptr<TableCamera> camera;
};

// Declaring a parameter fills the table even with the auto implementation off, but its value can
// be neither set nor read; index 0 still yields the name and type.
TEST_F(CameraParameters, WithoutAutoImplementationTheAccessorsGive26) {
  ASSERT_EQ(camera->AddParameter("level", PT::PT_LONG), 0u);
  // The literal is a long to match PT_LONG, so the refusal comes from the missing implementation
  // and not from a type mismatch.
  EXPECT_EQ(camera->SetParameter("level", 5L), QV_RESULT_NOT_SUPPORTED);
  long value = 0;
  EXPECT_EQ(camera->GetParameter("level", value), QV_RESULT_NOT_SUPPORTED);
  EXPECT_EQ(camera->GetErrorInfo(nullptr), 0u) << "no record";
  std::string name;
  PT type = PT::PT_INVALID;
  EXPECT_EQ(camera->GetParameterInfo(0, name, type), 0u);
  EXPECT_EQ(name, "level");
  EXPECT_EQ(type, PT::PT_LONG);
}

TEST_F(CameraParameters, EachOverloadAcceptsItsOwnTypes) {
  camera->SetAutoParameterImplementation(true);
  // Relies on PT_ENUMERATION being the highest type and on the types being numbered from 0 without
  // gaps; a type added behind it would go untested. The number in the name is the type's.
  for (uint32_t t = 0; t <= PT::PT_ENUMERATION; ++t) {
    ASSERT_EQ(camera->AddParameter("p" + std::to_string(t), static_cast<PT>(t)), 0u);
  }
  // Each overload with a value inside every default range.
  struct Overload {
    const char* name;
    // The static type of the literal inside the lambda chooses the overload, so 1L, 1U and 1 are
    // not interchangeable. The wrapper gives all of them one signature for the loop below.
    std::function<uint32_t(const std::string&)> set;
    // Only unsigned long lists two types, because an enumeration is set by its index; it passes 0,
    // which an enumeration without texts accepts.
    std::vector<PT> accepted;
  };
  const Overload overloads[] = {
      {"bool", [&](const std::string& n) { return camera->SetParameter(n, true); }, {PT::PT_BOOL}},
      {"double", [&](const std::string& n) { return camera->SetParameter(n, 1.0); }, {PT::PT_DOUBLE}},
      {"float", [&](const std::string& n) { return camera->SetParameter(n, 1.0f); }, {PT::PT_FLOAT}},
      {"unsigned long",
       [&](const std::string& n) { return camera->SetParameter(n, 0UL); },
       {PT::PT_ULONG, PT::PT_ENUMERATION}},
      {"long", [&](const std::string& n) { return camera->SetParameter(n, 1L); }, {PT::PT_LONG}},
      {"unsigned int", [&](const std::string& n) { return camera->SetParameter(n, 1U); }, {PT::PT_UINT}},
      {"int", [&](const std::string& n) { return camera->SetParameter(n, 1); }, {PT::PT_INT}},
      {"unsigned short", [&](const std::string& n) { return camera->SetParameter(n, uint16_t{1}); }, {PT::PT_USHORT}},
      {"short", [&](const std::string& n) { return camera->SetParameter(n, int16_t{1}); }, {PT::PT_SHORT}},
      {"unsigned char", [&](const std::string& n) { return camera->SetParameter(n, uint8_t{1}); }, {PT::PT_UCHAR}},
      {"char", [&](const std::string& n) { return camera->SetParameter(n, char{1}); }, {PT::PT_CHAR}},
      {"string", [&](const std::string& n) { return camera->SetParameter(n, std::string("x")); }, {PT::PT_STRING}},
  };
  for (const Overload& o : overloads) {
    for (uint32_t t = 0; t <= PT::PT_ENUMERATION; ++t) {
      const bool accepted = std::find(o.accepted.begin(), o.accepted.end(), static_cast<PT>(t)) != o.accepted.end();
      // Drops the record of the previous refusal, so that the message checked below can come only
      // from this call.
      camera->ClearErrorInfo();
      EXPECT_EQ(o.set("p" + std::to_string(t)), accepted ? 0u : QV_RESULT_INVALID_ARGUMENT) << o.name << " " << t;
      if (!accepted) {
        EXPECT_EQ(Message(*camera), "Invalid parameter type!") << o.name << " " << t;
      }
    }
  }
  EXPECT_EQ(camera->SetParameter("missing", 1), QV_RESULT_NOT_FOUND);
  EXPECT_EQ(Message(*camera), "Parameter does not exist");
}

TEST_F(CameraParameters, ValuesAreCheckedAgainstTheirRanges) {
  camera->SetAutoParameterImplementation(true);
  ASSERT_EQ(camera->AddParameter("Speed", PT::PT_UCHAR), 0u);
  EXPECT_EQ(camera->SetParameter("Speed", uint8_t{255}), 0u);
  // Narrowing the range leaves the stored 255 alone although it now lies outside 10 to 20, so
  // reading 255 back after the refused 9 shows that neither call touched it.
  ASSERT_EQ(camera->SetParameterRange("Speed", 10UL, 20UL), 0u);
  EXPECT_EQ(camera->SetParameter("Speed", uint8_t{9}), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(*camera), "Invalid value for paramter \"Speed\", must be between 10 and 20.");
  unsigned char speed = 0;
  camera->GetParameter("Speed", speed);
  EXPECT_EQ(speed, 255) << "a refused value changes nothing";
  ASSERT_EQ(camera->AddParameter("Gamma", PT::PT_FLOAT), 0u);
  // The default float range starts at the smallest positive normal float, not at the most negative
  // one, so zero and negative numbers are refused.
  EXPECT_EQ(camera->SetParameter("Gamma", 0.0f), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(*camera), "Invalid value for paramter \"Gamma\", must be between 1.17549e-38 and 3.40282e+38.");
  EXPECT_EQ(camera->SetParameter("Gamma", -1.0f), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(camera->SetParameter("Gamma", 1.0f), 0u);
  ASSERT_EQ(camera->AddParameter("Wide", PT::PT_ULONG), 0u);
  // The value is 4294967296, one more than 32 bits hold.
  EXPECT_EQ(camera->SetParameter("Wide", 0x100000000UL), QV_RESULT_INVALID_ARGUMENT) << "32 bits";
  EXPECT_EQ(Message(*camera), "Invalid value for paramter \"Wide\", must be between 0 and 4294967295.");
  ASSERT_EQ(camera->AddParameter("Level", PT::PT_CHAR, -5L, 5L), 0u);
  EXPECT_EQ(camera->SetParameter("Level", char{-3}), 0u);
  char level = 0;
  EXPECT_EQ(camera->GetParameter("Level", level), 0u);
  EXPECT_EQ(level, -3);
  // Bounds given as doubles do not suit a char parameter. The call fails, yet the entry stays in
  // the table, so the error does not mean that the name is undeclared.
  EXPECT_EQ(camera->AddParameter("Bad", PT::PT_CHAR, 1.0, 2.0), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(camera->GetParameterType("Bad"), PT::PT_CHAR) << "declared with its default range";
}

TEST_F(CameraParameters, EnumerationsCountTheirTexts) {
  camera->SetAutoParameterImplementation(true);
  ASSERT_EQ(camera->AddParameter("Mode", PT::PT_ENUMERATION), 0u);
  EXPECT_EQ(camera->SetParameter("Mode", 0UL), 0u) << "without texts 0 is accepted";
  // The texts take the indices 0, 1 and 2 in the order they are added, so 3 fails both as a value
  // and as a text lookup.
  for (const char* text : {"off", "on", "auto"}) ASSERT_EQ(camera->AddEnumParameterValue("Mode", text), 0u);
  EXPECT_EQ(camera->SetParameter("Mode", 2UL), 0u);
  EXPECT_EQ(camera->SetParameter("Mode", 3UL), QV_RESULT_INVALID_ARGUMENT);
  unsigned long count = 0;
  EXPECT_EQ(camera->GetEnumParameterCount("Mode", count), 0u);
  EXPECT_EQ(count, 3u);
  std::string text;
  EXPECT_EQ(camera->GetEnumParameterValue("Mode", 2, text), 0u);
  EXPECT_EQ(text, "auto");
  EXPECT_EQ(camera->GetEnumParameterValue("Mode", 3, text), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(*camera), "Invalid enumeration index");
}

// A second declaration appends an entry instead of replacing the first: the count becomes 2 and
// the name leads to the bool, while index 0 still gives the int.
TEST_F(CameraParameters, ARedeclaredNameFindsTheNewestEntry) {
  ASSERT_EQ(camera->AddParameter("x", PT::PT_INT), 0u);
  ASSERT_EQ(camera->AddParameter("x", PT::PT_BOOL), 0u);
  EXPECT_EQ(camera->GetParameterCount(), 2);
  EXPECT_EQ(camera->GetParameterType("x"), PT::PT_BOOL);
  EXPECT_EQ(camera->GetParameterType(uint16_t{0}), PT::PT_INT);
  EXPECT_EQ(camera->GetParameterType(uint16_t{2}), PT::PT_INVALID);
  EXPECT_EQ(Message(*camera), "Parameter does not exist");
}

TEST_F(CameraParameters, TheLookUpTableGoesThroughTheDevice) {
  // Works with the auto implementation off.
  EXPECT_EQ(camera->SetParameter("look_up_table", std::string("Q0=I0")), 0u) << Message(*camera);
  std::string text;
  EXPECT_EQ(camera->GetParameter("look_up_table", text), 0u);
  EXPECT_EQ(text, "Q0=I0");
  // The parenthesis is never closed, so the program does not parse.
  EXPECT_EQ(camera->SetParameter("look_up_table", std::string("Q0=(I0")), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(*camera), "Error parsing GPIO Look-up table program");
  camera->GetParameter("look_up_table", text);
  EXPECT_EQ(text, "Q0=I0") << "the stored text stays";
  EXPECT_EQ(camera->GetParameterCount(), 0) << "not an entry of the table";
}

TEST_F(CameraParameters, GainAndOffsetInformation) {
  std::string name;
  int16_t min = 0, max = 0;
  // Gain indices start at 1. Index 2 is valid but unnamed and gives NOT_FOUND, while 0 is no gain
  // at all and gives INVALID_ARGUMENT.
  ASSERT_EQ(camera->SetGainInformation(1, "Red", -100, 100), 0u);
  EXPECT_EQ(camera->GetGainInformation(1, name, min, max), 0u);
  EXPECT_EQ(name, "Red");
  EXPECT_EQ(min, -100);
  EXPECT_EQ(max, 100);
  EXPECT_EQ(camera->GetGainInformation(2, name, min, max), QV_RESULT_NOT_FOUND);
  EXPECT_EQ(Message(*camera), "Specified gain is not named!");
  EXPECT_EQ(camera->GetGainInformation(0, name, min, max), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(*camera), "Invalid gain index");
  EXPECT_EQ(camera->SetGainInformation(2, "Blue", -101, 0), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(*camera), "Invalid gain range, must be withing the GetLimits(),mMinGain and GetLimits().mMaxGain");
  EXPECT_EQ(camera->SetOffsetInformation(2, "Blue", -20, 21), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(*camera),
            "Invalid offset range, must be withing the GetLimits(),mMinOffset and GetLimits().mMaxOffset");
  // The refusals above left a record; without clearing it, the check that a bad tap stores none
  // would see the old one.
  camera->ClearErrorInfo();
  EXPECT_EQ(camera->SetOffsetInformation(3, "x", 0, 0), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(camera->GetErrorInfo(nullptr), 0u) << "a bad offset tap stores no record";
  // Naming gain 1 did not name offset 1: the two are kept apart.
  EXPECT_EQ(camera->GetOffsetInformation(1, name, min, max), QV_RESULT_NOT_FOUND);
  EXPECT_EQ(Message(*camera), "Specified offset is not named!");
}

}  // namespace
