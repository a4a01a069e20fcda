// The camera model on a grabber connected to the emulated interface:
// construction, the setters and their messages, the effective pixel type and
// the push of the model into the grabber and the interface.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "EmuData.h"
#include "EmulatedInterface.h"
#include "QvCameraInterface.h"
#include "QvGrabber.h"
#include "QvImageBuffer.h"
#include "QvPixelTypeFactory.h"
#include "QvResultCode.h"

namespace {

using namespace std::chrono_literals;
using Writes = std::vector<std::pair<uint32_t, uint32_t>>;

// Limits wide enough for the tests' ordinary values, with some left narrow on purpose. Black
// level, digital shift and image flip keep their defaults, so the refusal table can expect
// "between 0 and 0" and "does not support image flip". Two gain taps and three test patterns set
// the edges that the tap and pattern cases probe.
QvCameraLimits TestLimits() {
  QvCameraLimits l;
  l.mLineScanSupported = false;
  l.mMaxSizeX = 16383;
  l.mMaxSizeY = 16383;
  l.mMaxOffsetX = 16383;
  l.mMaxOffsetY = 16383;
  l.mMaxBinningX = 4;
  l.mMaxBinningY = 4;
  l.mMaxDecimationX = 4;
  l.mMaxDecimationY = 4;
  l.mMaxTapQuantity = 4;
  l.mGainCount = 2;
  l.mMinGain = -100;
  l.mMaxGain = 100;
  l.mMinOffset = -50;
  l.mMaxOffset = 50;
  l.mMinExposureTime = 0;
  l.mMaxExposureTime = 1000000;
  l.mMinFrameRate = 2.5;
  l.mMaxFrameRate = 1000000.0;
  l.mTestPatternCount = 3;
  // 0x10005 is left out because one test needs a type that is known but not listed. The others are
  // the types that the tests set or expect the constructor to choose, so removing one turns a
  // later SetPixelType into a refusal.
  for (uint32_t id : {0x10001u, 0x210003u, 0x110003u, 0x210005u, 0x20010u, 0x10003u}) l.AddPixelTypeInfo("type", id, 1);
  return l;
}

// The camera model with its protected declarations reachable.
struct TestCamera : QvCameraInterface {
  TestCamera(QvGrabber* grabber, const QvCameraLimits& limits) : QvCameraInterface(grabber, limits) {}
  using QvCameraInterface::AddEnumParameterValue;
  using QvCameraInterface::AddParameter;
  using QvCameraInterface::InternalUpdate;
  using QvCameraInterface::SetAutoParameterImplementation;
};

struct CameraModel : EmulatedInterface {
  // Start has to come first, since the grabber connects to the emulated interface at this address.
  // The ASSERT returns from this helper alone, so after a failed connection the calling test still
  // runs on.
  void Connect(const char* address, uint32_t flags = QvGrabber::FLAG_REUSE_SETTINGS) {
    Start(address);
    ASSERT_EQ(grabber->Connect(Config(address), flags), 0u) << Message(*grabber);
  }
  // The camera works on a raw pointer to the fixture's grabber. Tests keep the result in a local
  // variable, so it is destroyed at the end of the test body, before TearDown resets the grabber.
  std::unique_ptr<TestCamera> Make(const QvCameraLimits& limits = TestLimits()) {
    return std::make_unique<TestCamera>(grabber.get(), limits);
  }
  void TearDown() override {
    // Members of the fixture would otherwise live until the fixture object is destroyed, which is
    // after TearDown. The channel was built on the emulator, so it and the grabber are released
    // before the base class tears down its part.
    grabber.reset();
    channel.reset();
    EmulatedInterface::TearDown();
  }
  std::unique_ptr<QvGrabber> grabber = std::make_unique<QvGrabber>();
  std::unique_ptr<nvi::EmuDataChannel> channel;
};

// The values a camera holds when its construction stops early. The frame rate of 0.1 lies below
// the 2.5 minimum of TestLimits, which shows that these defaults have not been brought into the
// limits. The numeric variables start at 0, so a getter that writes nothing fails the check.
void ExpectDefaults(QvCameraInterface& camera) {
  uint16_t x = 0, y = 0;
  camera.GetSizeX(x);
  camera.GetSizeY(y);
  EXPECT_EQ(x, 640);
  EXPECT_EQ(y, 480);
  QvCameraInterface::ImageType type;
  camera.GetImageType(type);
  EXPECT_EQ(type, QvCameraInterface::IMAGE_TYPE_AREA_SCAN);
  double rate = 0;
  camera.GetFrameRate(rate);
  EXPECT_EQ(rate, 0.1);
  uint32_t exposure = 0;
  camera.GetExposureTime(exposure);
  EXPECT_EQ(exposure, 1u);
}

TEST_F(CameraModel, WithoutAConnectedGrabberConstructionStopsAtOnce) {
  TestCamera none(nullptr, TestLimits());
  EXPECT_EQ(none.GetErrorInfo(nullptr), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(none), "Grabber is NULL or is not connected");
  ExpectDefaults(none);
  EXPECT_EQ(none.GetModuleID(), 0);
  // The fixture's grabber exists but was not connected in this test, so this takes the other half
  // of the same condition: a valid pointer without a connection.
  auto disconnected = Make();
  EXPECT_EQ(Message(*disconnected), "Grabber is NULL or is not connected");
  ExpectDefaults(*disconnected);
  EXPECT_FALSE(grabber->IsLinkedTo(*disconnected));
}

TEST_F(CameraModel, ConstructionReadsTheIdentityAndLinks) {
  nvi::EmuOptions options;
  // Ids other than 0, because 0 is what a camera reports when the identity was not read. Connect
  // takes no options, so the test calls Start and the grabber's Connect itself.
  options.identity.moduleId = 4;
  options.identity.subModuleId = 7;
  Start("127.0.106.1", options);
  ASSERT_EQ(grabber->Connect(Config("127.0.106.1"), QvGrabber::FLAG_REUSE_SETTINGS), 0u);
  auto camera = Make();
  EXPECT_EQ(camera->GetErrorInfo(nullptr), 0u) << Message(*camera);
  EXPECT_EQ(camera->GetModuleID(), 4);
  EXPECT_EQ(camera->GetSubModuleID(), 7);
  EXPECT_TRUE(grabber->IsLinkedTo(*camera));
  // The constructor has already linked the camera, so an explicit link is refused even for the
  // same camera. A second camera fails in its own constructor and does not displace the first, and
  // a camera that is not the linked one cannot undo the link.
  EXPECT_EQ(grabber->LinkTo(*camera), QV_RESULT_STATE_ERROR);
  EXPECT_EQ(Message(*grabber), "Camera is already linked to this grabber");
  auto second = Make();
  EXPECT_EQ(second->GetErrorInfo(nullptr), QV_RESULT_STATE_ERROR);
  EXPECT_EQ(Message(*second), "A camera is already linked to the grabber");
  EXPECT_EQ(grabber->UnlinkFrom(*second), QV_RESULT_STATE_ERROR);
  EXPECT_EQ(Message(*grabber), "Camera is not linked to this grabber");
  // The base model succeeds without writing a vendor, so the caller's string must come back
  // untouched.
  std::string text = "kept";
  EXPECT_EQ(camera->GetVendor(text), 0u);
  EXPECT_EQ(text, "kept");
  EXPECT_EQ(camera->ResetCamera(), 0u);
  EXPECT_TRUE(camera->GetSerialFreeForm());
  camera->SetSerialFreeForm(false);
  EXPECT_FALSE(camera->GetSerialFreeForm());
}

TEST_F(CameraModel, ASilentIdentityQueryFailsWith19) {
  Connect("127.0.106.2");
  // The handler picks out the module identity query by command and address and returns true for
  // it, which leaves the camera without an answer. It is installed after Connect, so the
  // connection itself is made undisturbed.
  emulator->OnCommand([](nvi::EmuPort&, const nvi::Datagram&, const nvi::WireHeader& h) {
    return h.command == nvi::kCmdModule && h.address == nvi::kModuleIdentity;
  });
  auto camera = Make();
  EXPECT_EQ(camera->GetErrorInfo(nullptr), QV_RESULT_NETWORK_ERROR);
  EXPECT_EQ(Message(*camera), "Could not obtain module ID and sub-module ID from device");
  EXPECT_EQ(camera->GetModuleID(), 0);
  // The identity is read before linking, so a failed query must leave the grabber free for another
  // camera.
  EXPECT_FALSE(grabber->IsLinkedTo(*camera));
}

TEST_F(CameraModel, LimitsWithoutPixelTypesStopAtThePixelType) {
  Connect("127.0.106.3");
  QvCameraLimits limits = TestLimits();
  limits.ClearPixelTypes();
  auto camera = Make(limits);
  EXPECT_EQ(Message(*camera), "Invalid pixel type");
  // Starts at 1 so that the 0 read back is known to come from the getter: without a list there is
  // no type to fall back on.
  uint32_t type = 1;
  camera->GetPixelType(type);
  EXPECT_EQ(type, 0u);
}

TEST_F(CameraModel, TheGrabbersSettingsAreBroughtIntoTheLimitsAndAdopted) {
  Start("127.0.106.4");
  // These values go into the grabber before any camera exists. The constructor must lower 8 to the
  // maximum of 4, keep 2, refuse 642 because 642 % 4 is 2, and turn 12 bits with interlacing into
  // type 0x210003.
  grabber->SetDecimationX(8);
  grabber->SetDecimationY(2);
  grabber->SetSizeX(642);
  grabber->SetPixelDepth(12);
  grabber->SetInterlaced(true);
  grabber->SetLineScan(true);
  ASSERT_EQ(grabber->Connect(Config("127.0.106.4"), QvGrabber::FLAG_REUSE_SETTINGS), 0u);
  auto camera = Make();
  EXPECT_EQ(camera->GetErrorInfo(nullptr), 0u) << "the refused width leaves no record: " << Message(*camera);
  uint16_t value = 0;
  // The corrected decimation is written back to the grabber as well, so that model and grabber
  // agree from the start.
  EXPECT_EQ(grabber->GetDecimationX(), 4);
  camera->GetDecimationX(value);
  EXPECT_EQ(value, 4);
  camera->GetDecimationY(value);
  EXPECT_EQ(value, 2);
  camera->GetSizeX(value);
  EXPECT_EQ(value, 640) << "642 is no multiple of 4";
  uint32_t type = 0;
  camera->GetPixelType(type);
  EXPECT_EQ(type, 0x210003u);
  QvCameraInterface::ImageType image;
  camera->GetImageType(image);
  EXPECT_EQ(image, QvCameraInterface::IMAGE_TYPE_AREA_SCAN) << "line scan is not supported";
  // A grabber accepts one linked camera at a time, so the first one has to go before the next is
  // made.
  camera.reset();
  // Limits that do not list the candidate: the first entry.
  QvCameraLimits limits = TestLimits();
  limits.ClearPixelTypes();
  limits.AddPixelTypeInfo("grey 8", 0x10001, 1);
  camera = Make(limits);
  camera->GetPixelType(type);
  EXPECT_EQ(type, 0x10001u);
}

TEST_F(CameraModel, SettersCheckTheirRangesWithTheirTexts) {
  Connect("127.0.106.5");
  auto camera = Make();
  struct Case {
    std::function<uint32_t()> set;
    const char* message;
  };
  // Each entry is a call that must be refused, with its exact text. The lambdas delay the calls
  // until the loop, where the message is read straight after its own call. The "1e+06" is how
  // 1000000.0 prints with the usual six significant digits.
  const Case refused[] = {
      {[&] { return camera->SetSizeX(0); }, "Invalid image width, must be between 1 and 16383."},
      {[&] { return camera->SetSizeX(642); }, "Image Width must be a multiple of 4"},
      {[&] { return camera->SetSizeY(16384); }, "Invalid image height, must be between 1 and 16383."},
      {[&] { return camera->SetOffsetX(16384); }, "Invalid horizontal offset, must be between 0 and 16383."},
      {[&] { return camera->SetBinningY(5); }, "Invalid vertical binning, must be between 1 and 4."},
      {[&] { return camera->SetDecimationX(0); }, "Invalid horizontal decimation, must be between 1 and 4."},
      {[&] { return camera->SetDecimationBlockY(5); }, "Invalid vertical decimation block, must be between 1 and 4."},
      {[&] { return camera->SetTapQuantity(5); }, "Invalid tap quantity, must be between 1 and 4."},
      {[&] { return camera->SetBlackLevel(1); }, "Invalid black level, must be between 0 and 0."},
      {[&] { return camera->SetDigitalShift(1); }, "Invalid digital shift, must be between 0 and 0."},
      {[&] { return camera->SetExposureTime(0); }, "Invalid exposure time, must be between 0 and 1000000."},
      {[&] { return camera->SetFrameRate(0.0); }, "Invalid frame rate, must be between 2.5 and 1e+06."},
      {[&] { return camera->SetFrameRate(2.4); }, "Invalid frame rate, must be between 2.5 and 1e+06."},
      {[&] { return camera->SetImageType(QvCameraInterface::ImageType(2)); },
       "Invalid Image type, must be area scan or line scan"},
      {[&] { return camera->SetImageType(QvCameraInterface::IMAGE_TYPE_LINE_SCAN); },
       "Camera does not support line scan mode"},
      {[&] { return camera->SetSynchronizationMode(QvCameraInterface::SynchronizationMode(5)); },
       "Invalid synchronization mode"},
      {[&] { return camera->SetTestPattern(3); }, "Invalid test pattern"},
      {[&] { return camera->SetImageFlip(true); }, "Camera does not support image flip"},
      {[&] { return camera->SetPixelType(0x10005); }, "Invalid pixel type"},   // known, not listed
      {[&] { return camera->SetPixelType(0x1000FE); }, "Invalid pixel type"},  // not known
      {[&] { return camera->SetGain(3, int16_t{0}); }, "Invalid tap index"},
      {[&] { return camera->SetGain(1, int16_t{101}); }, "Invalid gain value, must be between -100 and 100."},
      {[&] { return camera->SetOffset(2, int16_t{-51}); }, "Invalid offset value, must be between -50 and 50."},
  };
  // A single camera serves the whole table, so a refused call that still stored its value would
  // show up in the width and pixel type checks after the loop.
  for (const Case& c : refused) {
    EXPECT_EQ(c.set(), QV_RESULT_INVALID_ARGUMENT) << c.message;
    EXPECT_EQ(Message(*camera), c.message);
  }
  uint16_t value = 0;
  camera->GetSizeX(value);
  EXPECT_EQ(value, 640) << "refusals change nothing";
  uint32_t type = 0;
  camera->GetPixelType(type);
  EXPECT_EQ(type, 0x10001u);
  // Accepted values next to the refused ones: 644 is 4 * 161, while the height has no
  // multiple-of-4 rule and takes 642. With three test patterns the valid indexes are 0 to 2, and
  // switching the flip off is allowed even where flipping is not supported.
  EXPECT_EQ(camera->SetSizeX(644), 0u);
  EXPECT_EQ(camera->SetSizeY(642), 0u);
  EXPECT_EQ(camera->SetTestPattern(0), 0u);
  EXPECT_EQ(camera->SetTestPattern(2), 0u);
  EXPECT_EQ(camera->SetImageFlip(false), 0u);
  EXPECT_EQ(camera->SetExposureTime(1000000), 0u);
  EXPECT_EQ(camera->SetFrameRate(2.5), 0u);
  EXPECT_EQ(camera->SetPixelType(0x210005), 0u);
  EXPECT_EQ(camera->SetSynchronizationMode(QvCameraInterface::SYNC_EX_SYNC_EDGE_CONTROLLED), 0u);
  // Undefined width: up to 65535, and the message says so.
  grabber->SetUndefinedSizeX(true);
  // 20000 is above the 16383 of the limits but still a multiple of 4, so it passes solely because
  // the grabber's undefined width replaces the upper limit.
  EXPECT_EQ(camera->SetSizeX(20000), 0u);
  EXPECT_EQ(camera->SetSizeX(0), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(*camera), "Invalid image width, must be between 1 and 65535.");
}

// Taps count from 1 up to the gain count of 2. For a setter, tap 0 means all taps at once; a
// getter has no single value to return for it and refuses.
TEST_F(CameraModel, GainsAndOffsetsByTap) {
  Connect("127.0.106.6");
  auto camera = Make();
  int16_t gain = 0;
  ASSERT_EQ(camera->GetGain(1, gain), 0u);
  EXPECT_EQ(gain, -100) << "taps start at the minimum";
  // The braced types choose between the signed and unsigned overloads. 65535 has the same 16 bits
  // as -1, which lies within -100 to 100, and the unsigned getter below turns -1 back into 65535.
  EXPECT_EQ(camera->SetGain(1, uint16_t{65535}), 0u) << "the unsigned form is checked as -1";
  camera->GetGain(1, gain);
  EXPECT_EQ(gain, -1);
  uint16_t raw = 0;
  camera->GetGain(1, raw);
  EXPECT_EQ(raw, 65535);
  // A named tap has its own range, which tap 0 does not consult.
  ASSERT_EQ(camera->SetGainInformation(1, "Red", -10, 10), 0u);
  EXPECT_EQ(camera->SetGain(1, int16_t{50}), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(*camera), "Invalid gain value, must be between -10 and 10.");
  // 50 is outside the -10 to 10 just given to tap 1 but inside the general -100 to 100, so it
  // reaches both taps, including the one that refused it a moment ago.
  EXPECT_EQ(camera->SetGain(0, int16_t{50}), 0u);
  for (uint16_t tap : {1, 2}) {
    camera->GetGain(tap, gain);
    EXPECT_EQ(gain, 50) << tap;
  }
  EXPECT_EQ(camera->GetGain(0, gain), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(*camera), "Invalid tap index");
  EXPECT_EQ(camera->SetOffset(0, int16_t{-7}), 0u);
  int16_t offset = 0;
  camera->GetOffset(2, offset);
  EXPECT_EQ(offset, -7);
  EXPECT_EQ(camera->GetOffset(3, offset), QV_RESULT_INVALID_ARGUMENT);
}

TEST_F(CameraModel, TheEffectivePixelTypeFollowsThePixelShifting) {
  Connect("127.0.106.7");
  auto camera = Make();
  struct Case {
    uint32_t type;
    uint8_t shift;
    uint32_t result;
    uint32_t code;
  };
  // The shift is taken off the bit depth and the type with the remaining depth is looked up: 12
  // bits shifted by 4 give 8, 16 bits shifted by 2 give 14. Where no such type exists, as for 12 -
  // 6 = 6 bits, the call fails but still hands back the type that was set. A shift of 0 returns
  // the type itself without a lookup failure.
  const Case cases[] = {
      {0x110003, 4, 0x10001, 0},   // 8 bits: the normalized bit goes
      {0x110003, 2, 0x110002, 0},  // 10 bits keep it
      {0x210005, 2, 0x210004, 0},  // interlaced is always kept
      {0x20010, 2, 0x20010, QV_RESULT_NOT_FOUND},
      {0x10003, 6, 0x10003, QV_RESULT_NOT_FOUND},
      {0x210005, 0, 0x210005, 0},
      {0x20010, 0, 0x20010, 0},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(camera->SetPixelType(c.type), 0u) << std::hex << c.type;
    // The shift belongs to the grabber and the type to the camera; the effective type combines
    // both at the time of the call.
    ASSERT_EQ(grabber->SetPixelShifting(c.shift), 0u);
    uint32_t effective = 0;
    EXPECT_EQ(camera->GetEffectivePixelType(effective), c.code) << std::hex << c.type << " " << int{c.shift};
    EXPECT_EQ(effective, c.result) << std::hex << c.type << " " << int{c.shift};
  }
  // The last two cases succeed, so this also shows that a successful call does not erase the
  // message of the earlier failure.
  EXPECT_EQ(Message(*camera), "Could not compute an effective pixel type with this pixel shifting option");
}

TEST_F(CameraModel, TheUpdateBinsDecimatesAndSizesTheImage) {
  Connect("127.0.106.8");
  auto camera = Make();
  ASSERT_EQ(camera->SetSizeX(1000), 0u);
  ASSERT_EQ(camera->SetBinningX(3), 0u);
  ASSERT_EQ(camera->SetDecimationX(4), 0u);
  ASSERT_EQ(camera->SetDecimationBlockX(2), 0u);
  ASSERT_EQ(camera->SetPixelType(0x210005), 0u);
  // The update carries the model into the grabber. Binning is applied to the width first: 1000 / 3
  // is 333.3 and rounds up to 334. The multiple-of-4 rule holds for the camera's own width, not
  // for this result.
  ASSERT_EQ(camera->InternalUpdate(false), 0u);
  EXPECT_EQ(grabber->GetSizeX(), 334);
  EXPECT_EQ(grabber->GetDecimationX(), 4);
  EXPECT_EQ(grabber->GetDecimationBlockX(), 2);
  EXPECT_EQ(grabber->GetPixelDepth(), 16);
  EXPECT_TRUE(grabber->GetInterlaced());
  EXPECT_FALSE(grabber->GetRGBEnabled());
  uint32_t size = 0;
  ASSERT_EQ(grabber->GetImageSize(&size), 0u);
  // The grabber's width stays 334 and decimation counts only in the size: 334 / 4 is 83.5, so 84
  // columns, times 480 rows and 2 bytes for a 16-bit pixel, gives 80640.
  EXPECT_EQ(size, 84u * 480u * 2u) << "334 / 4 rounds up to 84";
  // With pixel shifting the size is that of the effective type.
  grabber->SetPixelShifting(2);
  ASSERT_EQ(camera->InternalUpdate(false), 0u);
  ASSERT_EQ(grabber->GetImageSize(&size), 0u);
  // A shift of 2 leaves 14 bits, which still take 2 bytes a pixel, so the size does not change.
  EXPECT_EQ(size, 84u * 480u * 2u);
}

TEST_F(CameraModel, HpxGBitsRefreshMakesOneModuleReset) {
  Connect("127.0.106.9");
  auto camera = Make();
  // Drops the traffic of connecting and construction. The setters run after this point, so the
  // single reset and the single set of writes also show that changing the model sends nothing of
  // the kind until UpdateToCamera.
  emulator->ClearReceived();
  camera->SetSizeX(320);
  camera->SetSizeY(240);
  camera->SetDecimationX(1);
  camera->SetDecimationY(1);
  camera->SetBinningX(1);
  camera->SetBinningY(1);
  ASSERT_EQ(camera->UpdateToCamera(false), 0u) << Message(*camera);
  EXPECT_EQ(ModuleResets(), 1u);
  // The first value is the image size, 320 * 240 pixels at one byte each. The comparison covers
  // the order of the writes as well as their values.
  const Writes expected = {{0x0C, 76800}, {0x10, 320}, {0x14, 240}, {0x18, 0}, {0x30, 1}, {0x40, 0}};
  EXPECT_EQ(GrabberWrites(), expected);
}

TEST_F(CameraModel, AnInterfaceResetPushesTheLinkedCameraInANestedReset) {
  Connect("127.0.106.10");
  auto camera = Make();
  // Changed in the model but not pushed, so a width of 320 in the writes can come only from the
  // camera, not from what the grabber held before.
  camera->SetSizeX(320);
  emulator->ClearReceived();
  // The next register access finds this flag. The read therefore fails with the reset code
  // although the links are open again by the time it returns.
  emulator->SetResetFlag(true);
  uint32_t value = 0;
  EXPECT_EQ(grabber->GetDevice().ReadRegisters(0x20, &value, 1, 0), QV_RESULT_DEVICE_RESET);
  // The links open again on the existing device; its reset callback pushes
  // the camera, whose module reset nests in it.
  ASSERT_TRUE(grabber->IsConnected());
  EXPECT_EQ(ModuleResets(), 1u);
  const Writes once = {{0x0C, 153600}, {0x10, 320}, {0x14, 480}, {0x18, 0}, {0x30, 1}, {0x40, 0}};
  Writes twice = once;
  // The nested push writes the whole sequence and the outer pass then repeats it with the camera's
  // values already in the grabber: 320 * 480 = 153600 both times.
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(GrabberWrites(), twice) << "nested, then outer";
  uint32_t v = 0;
  EXPECT_EQ(grabber->GetDevice().ReadRegisters(0x20, &v, 1, 0), 0u) << "the device is connected";
}

TEST_F(CameraModel, UpdatingThroughAnUnconnectedGrabberGives23) {
  Connect("127.0.106.11");
  auto camera = Make();
  ASSERT_EQ(grabber->Disconnect(), 0u);
  EXPECT_EQ(camera->UpdateToCamera(false), QV_RESULT_NOT_CONNECTED);
  // The camera passes the result code on, but the text is recorded on the grabber, where the
  // failure was found.
  EXPECT_EQ(Message(*grabber), "Grabber is not connected");
}

TEST_F(CameraModel, DeletingACameraThatGrabsStopsAndUnlinks) {
  Connect("127.0.106.12");
  channel = std::make_unique<nvi::EmuDataChannel>(*emulator);
  ASSERT_TRUE(channel->Start());
  channel->SetRate(640 * 480 * 100.0);
  auto camera = Make();
  QvImageBuffer buffer(640, 480, 0x10001);
  const QvChannel zero(0, "");
  ASSERT_EQ(camera->StartGrabbing(zero, buffer), 0u) << Message(*grabber);
  EXPECT_TRUE(camera->IsStarted(zero));
  // Gives the grabbing thread time to be at work, so that the deletion below meets a running grab.
  std::this_thread::sleep_for(50ms);
  // The buffer was declared after the camera and would be destroyed before it at the end of the
  // test. Deleting the camera here stops grabbing while the buffer still exists.
  camera.reset();
  EXPECT_TRUE(grabber->IsStopped(zero));
  // A link left behind would make this constructor fail with "A camera is already linked to the
  // grabber".
  auto next = Make();
  EXPECT_EQ(next->GetErrorInfo(nullptr), 0u) << "the grabber was unlinked: " << Message(*next);
}

// An image buffer on which the grabbing thread meets a device reset after it
// has been asked to stop: stopping aborts the buffer's writes, and the first
// wait on the buffer after that (the thread's own, on its way out) runs the
// reset first.
struct ResetWhileStoppingBuffer : QvImageBuffer {
  explicit ResetWhileStoppingBuffer(std::function<void()> onReset)
      : QvImageBuffer(640, 480, 0x10001), reset(std::move(onReset)) {}
  void AbortWrite() override {
    // Raised before the base class aborts, so that a thread released by the abort already sees it
    // at its next wait.
    stopping = true;
    QvImageBuffer::AbortWrite();
  }
  void Wait() override {
    // The order of the two conditions matters: waits during normal grabbing must not use up the
    // exchange. The exchange lets the reset run once, even if the reset itself leads to another
    // wait on this buffer.
    if (stopping && !met.exchange(true)) {
      thread = std::this_thread::get_id();
      reset();
    }
    QvImageBuffer::Wait();
  }
  std::function<void()> reset;
  std::atomic<bool> stopping{false};
  std::atomic<bool> met{false};
  std::thread::id thread;
};

// The reset a grabbing thread notices while its camera is being deleted
// pushes that camera, pixel type included: the destructor still has all of
// it until grabbing has stopped and the link is gone.
TEST_F(CameraModel, AResetMetWhileAGrabbingCameraIsDeletedPushesTheWholeCamera) {
  Connect("127.0.106.14");
  channel = std::make_unique<nvi::EmuDataChannel>(*emulator);
  ASSERT_TRUE(channel->Start());
  channel->SetRate(640 * 480 * 100.0);
  auto camera = Make();
  // A 12-bit type, not pushed yet: only the push gives the grabber its depth
  // and the image size the pixel type object computes.
  ASSERT_EQ(camera->SetPixelType(0x10003), 0u);
  // The buffer below is made for an 8-bit type, which matches the grabber as long as the 12-bit
  // type has not been pushed. The check also makes the 12 at the end meaningful.
  ASSERT_EQ(grabber->GetPixelDepth(), 8);
  uint32_t noticed = 0;
  bool reopened = false;
  // Runs on the grabbing thread while the test thread is inside camera.reset(). It stores its
  // findings in locals and leaves the expectations to the test thread, which reads them after the
  // deletion has returned.
  ResetWhileStoppingBuffer buffer([&] {
    emulator->SetResetFlag(true);
    uint32_t value = 0;
    noticed = grabber->GetDevice().ReadRegisters(0x20, &value, 1, 0);
    // The links open again on this thread; the reset callback pushes the
    // linked camera.
    reopened = grabber->GetDevice().IsConnected();
  });
  const QvChannel zero(0, "");
  ASSERT_EQ(camera->StartGrabbing(zero, buffer), 0u) << Message(*grabber);
  std::this_thread::sleep_for(50ms);
  camera.reset();
  // Without the reset having been met, the checks below would say nothing about it, so the test
  // ends here in that case.
  ASSERT_TRUE(buffer.met);
  EXPECT_NE(buffer.thread, std::this_thread::get_id()) << "met on the grabbing thread";
  EXPECT_EQ(noticed, QV_RESULT_DEVICE_RESET);
  EXPECT_TRUE(reopened);
  EXPECT_EQ(grabber->GetPixelDepth(), 12);
  uint32_t size = 0;
  grabber->GetImageSize(&size);
  // 12-bit pixels take 2 bytes, so the size is 614400 instead of the 307200 of the 8-bit type,
  // which proves that the push still had the pixel type object.
  EXPECT_EQ(size, 640u * 480u * 2u);
  EXPECT_TRUE(grabber->IsStopped(zero));
  auto next = Make();
  EXPECT_EQ(next->GetErrorInfo(nullptr), 0u) << "the grabber was unlinked: " << Message(*next);
}

TEST_F(CameraModel, SideRecordsAreSeparate) {
  Connect("127.0.106.13");
  auto first = Make();
  first->SetDecimationBlockX(3);
  first->SetGainInformation(2, "Blue", -5, 5);
  // Frees the grabber so that the second camera can be constructed without error while the first
  // one stays alive.
  ASSERT_EQ(grabber->UnlinkFrom(*first), 0u);
  auto second = Make();
  second->SetDecimationBlockX(2);
  uint16_t block = 0;
  first->GetDecimationBlockX(block);
  EXPECT_EQ(block, 3);
  ASSERT_EQ(grabber->UnlinkFrom(*second), 0u);
  // Destroying the second camera must remove its own record and nothing else; the first one's gain
  // name and range are read afterwards to prove it.
  second.reset();
  std::string name;
  int16_t min = 0, max = 0;
  EXPECT_EQ(first->GetGainInformation(2, name, min, max), 0u);
  EXPECT_EQ(name, "Blue");
  EXPECT_EQ(max, 5);
}

// Cameras made, used and destroyed on several threads at once: the side
// records of all of them live in one table.
TEST(CameraSideRecords, CamerasOnSeveralThreadsKeepTheirOwnRecords) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 2000;
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&wrong, t] {
      for (int round = 0; round < kRounds; ++round) {
        // With no grabber the constructor stops at once, so a round costs no network traffic, yet
        // the setters still work. The camera dies at the end of the round, so 4 * 2000 records are
        // added and removed while other threads use theirs.
        TestCamera camera(nullptr, TestLimits());
        // Gives 1 to 4, the valid range for a decimation block. In the same round the threads use
        // different values, for example 1, 2, 3 and 4 in round 0, so a record mixed up between
        // cameras is likely to show as a wrong number.
        const uint16_t block = static_cast<uint16_t>(1 + (t + round) % 4);
        camera.SetDecimationBlockX(block);
        uint16_t read = 0;
        camera.GetDecimationBlockX(read);
        if (read != block) ++wrong;
      }
    });
  }
  // The threads hold a reference to the counter, so they all have to finish before it is read and
  // goes out of scope.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, 0);
}

// Notice 2 leaves the style alone; notice 1 adds the bit 0x400 to what is there, so 0x10 becomes
// 0x410 and the existing bit survives.
TEST(CameraSheet, TheInitialisationNoticeAddsContextHelp) {
  uint32_t style = 0x10;
  EXPECT_EQ(QvCameraInterface::ConfigurationSheetCallback(&style, 2, 0), 0);
  EXPECT_EQ(style, 0x10u);
  EXPECT_EQ(QvCameraInterface::ConfigurationSheetCallback(&style, 1, 0), 0);
  EXPECT_EQ(style, 0x410u);
}

}  // namespace
