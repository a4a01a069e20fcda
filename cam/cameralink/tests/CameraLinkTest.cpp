// The grabber extensions, the Camera Link and LVDS camera types and their
// registration, against the emulated interface.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <list>
#include <map>
#include <memory>
#include <string>

#include "CameraLinkLimits.h"
#include "EmulatedInterface.h"
#include "QvCameraLVDS.h"
#include "QvCameraLink.h"
#include "QvCameraLinkExtension.h"
#include "QvCameraRegistry.h"
#include "QvGrabber.h"
#include "QvResultCode.h"
#include "QvVelmoraSC3000Extension.h"
#include "QvVideoControllerExtension.h"

namespace {

using Writes = std::vector<std::pair<uint32_t, uint32_t>>;

// Gives each test a grabber of its own and connects it to the emulated interface on request; tests
// of the fields alone can leave it unconnected.
struct Fixture : EmulatedInterface {
  void Connect(const char* address, nvi::EmuOptions options = {}) {
    Start(address, options);
    // A failed ASSERT leaves this helper but not the calling test, which goes on with an
    // unconnected grabber and shows further failures.
    ASSERT_EQ(grabber->Connect(Config(address), QvGrabber::FLAG_REUSE_SETTINGS), 0u) << Message(*grabber);
  }
  void TearDown() override {
    // The grabber must go before the base tears down. Left to the destructor of the fixture, it
    // would outlive that step.
    grabber.reset();
    EmulatedInterface::TearDown();
  }
  std::unique_ptr<QvGrabber> grabber = std::make_unique<QvGrabber>();
};

// ---- extensions ----

struct Extensions : Fixture {};

// Follows the control word through both directions: the defaults, every settable flag at once,
// then a register with nothing but the clock bit.
TEST_F(Extensions, CameraLinkControlWordsWorkedOutFromTheRegisterTable) {
  Connect("127.0.109.1");
  QvCameraLinkExtension fresh;
  EXPECT_EQ(fresh.GetName(), "Camera Link Extension");
  ASSERT_EQ(fresh.Save(*grabber), 0u);
  EXPECT_EQ(emulator->PeekRegister(0x60), 1u) << "serial select UART0 alone";
  QvCameraLinkExtension all;
  // These setters share one signature, so a list of member pointers can switch on all seven flags.
  // The selects take numbers and are set separately below.
  for (auto set : {&QvCameraLinkExtension::SetDataValidEnabled, &QvCameraLinkExtension::SetDataValidPolarity,
                   &QvCameraLinkExtension::SetLineValidPolarity, &QvCameraLinkExtension::SetFrameValidPolarity,
                   &QvCameraLinkExtension::SetLineValidEdgeSensitive,
                   &QvCameraLinkExtension::SetFrameValidEdgeSensitive, &QvCameraLinkExtension::SetGPIOOutputEnabled}) {
    ASSERT_EQ((all.*set)(true), 0u);
  }
  ASSERT_EQ(all.SetFrameValidFunctionSelect(5), 0u);
  ASSERT_EQ(all.SetLineValidFunctionSelect(5), 0u);
  // Bits 0, 10, 12, 13, 15, 16, 19, 20, 21, 22, 25 and 26.
  ASSERT_EQ(grabber->SetExtension(all), 0u);
  // The select bits 10, 12, 13 and 15 make 0xB400, since 5 is binary 101; bits 16 and 19 to 22
  // make 0x790000, bits 25 and 26 make 0x06000000, and the default serial select adds 1.
  EXPECT_EQ(emulator->PeekRegister(0x60), 0x0679B401u);
  // Bit 31 alone: the clock is present, every other field 0; saved, 0.
  emulator->PokeRegister(0x60, 0);
  emulator->SetCameraClock(2);
  ASSERT_EQ(grabber->GetExtension(all), 0u);
  // Both start as the opposite of what is expected, so a getter that wrote nothing would be
  // noticed.
  bool present = false, flag = true;
  all.GetClockPresence(present, nullptr);
  EXPECT_TRUE(present);
  all.GetDataValidEnabled(flag);
  EXPECT_FALSE(flag);
  QvCameraLinkExtension::SerialSelectFunction select;
  all.GetSerialSelectFunction(select);
  EXPECT_EQ(select, QvCameraLinkExtension::SERIAL_SELECT_UNUSED);
  // With the other fields loaded as 0, any clock bit that Save passed on would show up as a
  // nonzero word here.
  ASSERT_EQ(all.Save(*grabber), 0u);
  EXPECT_EQ(emulator->PeekRegister(0x60), 0u);
  emulator->SetCameraClock(0);
  // Bits 1 to 9 are not read.
  emulator->PokeRegister(0x60, 0x3FEu);
  ASSERT_EQ(all.Load(*grabber), 0u);
  all.GetSerialSelectFunction(select);
  EXPECT_EQ(select, QvCameraLinkExtension::SERIAL_SELECT_UNUSED);
  // Starts at a value three bits cannot hold, so the 0 below must come from the getter.
  uint8_t function = 9;
  all.GetLineValidFunctionSelect(function);
  EXPECT_EQ(function, 0);
}

// Needs no connection, because the setters work on the extension's own fields.
TEST_F(Extensions, RefusedValuesKeepTheirFields) {
  QvCameraLinkExtension link;
  EXPECT_EQ(link.SetFrameValidFunctionSelect(5), 0u);
  // 6 is the first value above the limit. The 5 accepted just before must still be there
  // afterwards.
  EXPECT_EQ(link.SetFrameValidFunctionSelect(6), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(link), "Invalid Frame Valid Function");
  uint8_t function = 0;
  link.GetFrameValidFunctionSelect(function);
  EXPECT_EQ(function, 5);
  EXPECT_EQ(link.SetLineValidFunctionSelect(6), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(link), "Invalid Line Valid Function");
  // The enum has a fixed 32-bit underlying type, so casting an unlisted number such as 2 is well
  // defined and really reaches the check.
  EXPECT_EQ(link.SetSerialSelectFunction(QvCameraLinkExtension::SerialSelectFunction(2)), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(link), "Invalid SerialSelection Function");
  QvVideoControllerExtension video;
  EXPECT_EQ(video.SetAddress(3), 0u);
  EXPECT_EQ(video.SetAddress(4), QV_RESULT_INVALID_ARGUMENT);
  // This setter reports through its result code alone, unlike the checked setters of the other two
  // extensions.
  EXPECT_EQ(video.GetErrorInfo(nullptr), 0u) << "no record";
  QvVelmoraSC3000Extension sensor;
  EXPECT_EQ(sensor.GetName(), "Velmora SC3000 Extension");
  for (uint32_t f : {0u, 2u, 3u})
    EXPECT_EQ(sensor.SetLEDIlluminationFunction(QvVelmoraSC3000Extension::LEDIlluminationFunction(f)), 0u);
  // 1 lies between allowed values, so this case would catch a check that tests just the upper
  // bound.
  EXPECT_EQ(sensor.SetLEDIlluminationFunction(QvVelmoraSC3000Extension::LEDIlluminationFunction(1)),
            QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(sensor), "Invalid LED Illumination Function");
  // 8 is the first value that needs a fourth bit; the mask in Save would turn it into 0.
  EXPECT_EQ(sensor.SetLEDIllumination(8), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(sensor), "Invalid LED Illumination value");
  EXPECT_EQ(sensor.SetAlignLEDFunction(QvVelmoraSC3000Extension::AlignLEDFunction(4)), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(sensor), "Invalid LED Alignment Function");
}

TEST_F(Extensions, VideoControllerAndSensorWords) {
  Connect("127.0.109.2");
  QvVideoControllerExtension video;
  video.SetData(0xA5);
  video.SetAddress(2);
  video.SetVideoReset(true);
  video.SetRead(true);
  video.SetWrite(true);
  ASSERT_EQ(grabber->SetExtension(video), 0u);
  // Bits 28, 30 and 31 make 0xD0000000, address 2 makes 0x200, and the data byte 0xA5 fills the
  // low end.
  EXPECT_EQ(emulator->PeekRegister(0x68), 0xD00002A5u);
  QvVelmoraSC3000Extension sensor;
  sensor.SetAlignLEDFunction(QvVelmoraSC3000Extension::ALIGN_LED_FAST_BLINK);
  sensor.SetLEDIllumination(7);
  sensor.SetLEDIlluminationFunction(QvVelmoraSC3000Extension::LED_ILLUMINATION_STROBED);
  sensor.SetClockForceOn(true);
  sensor.SetPowerDown(true);
  sensor.SetReset(true);
  ASSERT_EQ(grabber->SetExtension(sensor), 0u);
  // The low part is 3 | 7 << 4 | 3 << 7 = 0x3 + 0x70 + 0x180 = 0x1F3, and the three flags in bits
  // 29 to 31 add 0xE0000000.
  EXPECT_EQ(emulator->PeekRegister(0x6C), 0xE00001F3u);
  // Read back: the fields of the word, bits without a field ignored.
  emulator->PokeRegister(0x68, 0xD00002A5u | 0x0FFFFC00u);
  // A new object has data and address 0, so the values below can come only from the register. The
  // added mask sets bits 10 to 27, which begin right above the address.
  QvVideoControllerExtension read;
  ASSERT_EQ(grabber->GetExtension(read), 0u);
  uint8_t data = 0, address = 0;
  read.GetData(data);
  read.GetAddress(address);
  EXPECT_EQ(data, 0xA5);
  EXPECT_EQ(address, 2);
}

// Separates the three ways to ask: the raw word, the stored presence, and a fresh read.
TEST_F(Extensions, TheClockIsReadOnlyWhenAGrabberIsGiven) {
  QvGrabber unconnected;
  QvCameraLinkExtension link;
  uint32_t value = 0;
  EXPECT_EQ(link.GetValue(value, unconnected), QV_RESULT_STATE_ERROR);
  EXPECT_EQ(Message(link), "Grabber is not connected");
  // Starts true, so the false below shows that the stored default was handed out.
  bool present = true;
  EXPECT_EQ(link.GetClockPresence(present, nullptr), 0u) << "no register access";
  EXPECT_FALSE(present);
  // GetClockPresence has no connection test of its own; the error comes from the register read.
  // The exact code is left open, so the test asks for any nonzero result.
  EXPECT_NE(link.GetClockPresence(present, &unconnected), 0u) << "the device's result";
  Connect("127.0.109.3");
  emulator->SetCameraClock(1);
  emulator->PokeRegister(0x60, 0x11u);
  ASSERT_EQ(link.GetValue(value, *grabber), 0u);
  // Clock setting 1 appears as bit 30, on top of the 0x11 put in before. Bit 4 belongs to no
  // field, yet it is returned because GetValue does not filter the word.
  EXPECT_EQ(value, 0x40000011u);
  ASSERT_EQ(link.GetClockPresence(present, grabber.get()), 0u);
  EXPECT_TRUE(present);
}

// ---- the Camera Link limits ----

TEST(CameraLinkLimits, SeventySixPixelTypesFromTheirLabels) {
  // Checks the list in three ways: its total, chosen entries found by label, and the number of
  // entries in each format group.
  const QvCameraLimits& limits = qv::cam::CameraLinkLimits();
  ASSERT_EQ(limits.mPixelTypes.size(), 76u);
  std::map<std::string, std::pair<uint32_t, uint8_t>> byLabel;
  // The groups of the list by format: grey 8, 10, 12, 14 with 16, Bayer 8,
  // 10, 12 (both orders), RGB.
  const std::map<uint32_t, const char*> group = {
      {0x10001, "grey 8"},     {0x10002, "grey 10"},  {0x10003, "grey 12"},  {0x10004, "grey 14/16"},
      {0x10005, "grey 14/16"}, {0x20010, "Bayer 8"},  {0x20013, "Bayer 8"},  {0x20011, "Bayer 10"},
      {0x20014, "Bayer 10"},   {0x20012, "Bayer 12"}, {0x20015, "Bayer 12"}, {0x20002, "RGB"}};
  std::map<std::string, int> sizes;
  for (const auto& info : limits.mPixelTypes) {
    // A label used twice would overwrite its earlier entry here, while the group count below still
    // counts both.
    byLabel[info.mLabel] = {info.mPixelType, info.mTapQuantity};
    // The mask drops everything from bit 20 up, so 0x1410002 counts as 0x10002, grey 10. A format
    // outside the table makes at() throw, which fails the test.
    ++sizes[group.at(info.mPixelType & 0xFFFFF)];
  }
  // Looking up a missing label inserts a zero pair, so a misspelt or absent entry shows up as a
  // mismatch.
  EXPECT_EQ(byLabel["Packed Grayscale 10, 2 taps, Dual Output Left Right"], std::make_pair(0x1410002u, uint8_t{2}));
  EXPECT_EQ(byLabel["Bayer RGGB 10 Normalized, 1 tap"], std::make_pair(0x120014u, uint8_t{1}));
  EXPECT_EQ(byLabel["Packed Grayscale 12, 1 taps"], std::make_pair(0x410003u, uint8_t{1}));
  EXPECT_EQ(byLabel["Bayer GRBG 8 bits, 2 tap, Dual Output Left Inverted Right Inverted"],
            std::make_pair(0x8020010u, uint8_t{2}));
  EXPECT_EQ(byLabel["Grayscale 14 Normalized, 1 tap"], std::make_pair(0x110004u, uint8_t{1}));
  EXPECT_EQ(byLabel["RGB 24, 1 tap"], std::make_pair(0x420002u, uint8_t{1}));
  // Same pixel type as the line before: the tap quantity alone tells these two entries apart.
  EXPECT_EQ(byLabel["RGB 24, 2 tap"], std::make_pair(0x420002u, uint8_t{2}));
  // The groups add up to 8 + 12 + 12 + 5 + 12 + 16 + 9 + 2 = 76, the size checked at the top.
  const std::map<std::string, int> expected = {{"grey 8", 8},   {"grey 10", 12},  {"grey 12", 12}, {"grey 14/16", 5},
                                               {"Bayer 8", 12}, {"Bayer 10", 16}, {"Bayer 12", 9}, {"RGB", 2}};
  EXPECT_EQ(sizes, expected);
  EXPECT_EQ(limits.mPixelTypes.front().mLabel, "Grayscale 8, 1 tap") << "in list order";
  EXPECT_TRUE(limits.mLineScanSupported);
  EXPECT_EQ(limits.mMaxTapQuantity, 4);
  EXPECT_EQ(limits.mMaxExposureTime, 3600000u);
  EXPECT_EQ(limits.mMinFrameRate, 0.0001);
  for (bool mode : limits.mSynchronizationModes) EXPECT_TRUE(mode);
}

// ---- the camera types ----

// A Camera Link type with every setting locked at a chosen value.
struct LockedCamera : QvCameraLink {
  // The arguments run in pairs of value and changeable flag, with the serial free-form flag
  // standing alone before the 2. Data valid is locked on, the frame valid select is locked at 2,
  // and the line valid select asks for 7, which is above the extension's limit of 5.
  explicit LockedCamera(QvGrabber* grabber)
      : QvCameraLink(grabber, qv::cam::CameraLinkLimits(), true, false, SERIAL_SELECT_UNUSED, false, false, false,
                     false, false, false, false, false, false, false, false, false, 2, false, 7, false) {}
};

struct CameraTypes : Fixture {};

TEST_F(CameraTypes, LockedSettingsRefuseChangesButNotTheirOwnValue) {
  Connect("127.0.109.4");
  LockedCamera camera(grabber.get());
  // The refused 7 must leave no error record on the finished camera.
  ASSERT_EQ(camera.GetErrorInfo(nullptr), 0u) << Message(camera);
  EXPECT_FALSE(camera.GetSerialFreeForm());
  uint8_t function = 0;
  camera.GetLineValidFunctionSelect(function);
  EXPECT_EQ(function, 0) << "7 is refused by the extension: the loaded value stays";
  camera.GetFrameValidFunctionSelect(function);
  EXPECT_EQ(function, 2);
  // Pairs a change with the message its lock must give. The calls are stored as functions because
  // the setters take different argument types.
  struct Case {
    std::function<uint32_t()> set;
    const char* message;
  };
  // Each request differs from the value held, since asking for the held value is no change. The
  // serial select value 2 would be invalid even when unlocked, so getting the lock's message shows
  // that the lock is tested first.
  const Case refused[] = {
      {[&] { return camera.SetSerialSelectFunction(QvCameraLink::SerialSelectFunction(2)); },
       "Cannot change the Serial Select Function value"},
      {[&] { return camera.SetDataValidEnabled(false); }, "Cannot change the Data Valid Enabled value"},
      {[&] { return camera.SetDataValidPolarity(true); }, "Cannot change the Data Valid polarity value"},
      {[&] { return camera.SetLineValidPolarity(true); }, "Cannot change the Line Valid polarity value"},
      {[&] { return camera.SetFrameValidPolarity(true); }, "Cannot change the Frame Valid polarity value"},
      {[&] { return camera.SetLineValidEdgeSensitive(true); }, "Cannot change the Line Valid sensitivity value"},
      {[&] { return camera.SetFrameValidEdgeSensitive(true); }, "Cannot change the Frame Valid sensitivity value"},
      {[&] { return camera.SetFrameValidFunctionSelect(3); }, "Cannot change the Frame Valid function select value"},
      {[&] { return camera.SetLineValidFunctionSelect(1); }, "Cannot change the Line Valid function select value"},
  };
  for (const Case& c : refused) {
    EXPECT_EQ(c.set(), QV_RESULT_INVALID_ARGUMENT) << c.message;
    EXPECT_EQ(Message(camera), c.message);
  }
  // A lock refuses a change, not the call itself, so repeating the present value succeeds.
  EXPECT_EQ(camera.SetDataValidEnabled(true), 0u) << "the value it holds";
  EXPECT_EQ(camera.SetSerialSelectFunction(QvCameraLink::SERIAL_SELECT_UNUSED), 0u);
}

TEST_F(CameraTypes, UnlockedSettingsFollowTheExtensionsRules) {
  Connect("127.0.109.5");
  QvCameraLink camera(grabber.get());
  ASSERT_EQ(camera.GetErrorInfo(nullptr), 0u) << Message(camera);
  // The same request as in the locked test, but here it passes the lock and gets the extension's
  // message, which must reach the camera's own error record.
  EXPECT_EQ(camera.SetSerialSelectFunction(QvCameraLink::SerialSelectFunction(2)), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(camera), "Invalid SerialSelection Function");
  EXPECT_EQ(camera.SetFrameValidFunctionSelect(5), 0u);
  EXPECT_EQ(camera.SetFrameValidFunctionSelect(6), QV_RESULT_INVALID_ARGUMENT);
  // Two taps: refused for grey 14 and 16 (normalized and interlaced bits
  // aside), left to the base for grey 12.
  for (uint32_t type : {0x110004u, 0x210005u}) {
    // The two types are grey 14 with bit 20 set and grey 16 with bit 21 set, so a check that
    // compared the whole number would miss them.
    ASSERT_EQ(camera.SetPixelType(type), 0u) << std::hex << type;
    EXPECT_EQ(camera.SetTapQuantity(2), QV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(Message(camera), "Invalid tap quantity for current pixel type");
  }
  // Grey 12 accepts two taps, which shows that the refusal above depends on the pixel type.
  ASSERT_EQ(camera.SetPixelType(0x10003), 0u);
  EXPECT_EQ(camera.SetTapQuantity(2), 0u);
  // 5 exceeds the limit of four taps, so the message is now the one about the range.
  EXPECT_EQ(camera.SetTapQuantity(5), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(camera), "Invalid tap quantity, must be between 1 and 4.");
  // Parameters by name.
  EXPECT_EQ(camera.GetParameterCount(), 10);
  // Set by name and read through the typed getter: both ways must reach the same setting.
  EXPECT_EQ(camera.SetParameter("camera_link_line_valid_polarity", true), 0u);
  bool low = false;
  camera.GetLineValidPolarity(low);
  EXPECT_TRUE(low);
  // The explicit uint8_t selects the unsigned char overload, the one that serves numeric control
  // settings.
  EXPECT_EQ(camera.SetParameter("camera_link_serial_select", uint8_t{0}), 0u);
  uint8_t select = 9;
  EXPECT_EQ(camera.GetParameter("camera_link_serial_select", select), 0u);
  EXPECT_EQ(select, 0);
}

TEST_F(CameraTypes, RegisteredNamesAndIds) {
  QvCameraRegistry registry;
  EXPECT_EQ(registry.CountCameras("Standard CameraLink Camera"), 772);
  EXPECT_EQ(registry.CountCameras("Kelpie Receiver"), 1);
  EXPECT_EQ(registry.CountCameras("LVDS Camera"), 3);
  // 2305 is 0x901: an id is the first number times 256 plus the second, here 9 and 1.
  ASSERT_EQ(registry.FindCamera(2305), 0u);
  std::string name;
  registry.GetName(name);
  EXPECT_EQ(name, "LVDS Camera (RS422)");
  // The list starts with an entry of its own to show that the call adds to it and does not clear
  // it: 1 + 2 + 2 * 256 = 515.
  std::list<uint32_t> ids = {7};
  QvCameraLink::GetSupportedModules(ids);
  ASSERT_EQ(ids.size(), 515u);
  EXPECT_EQ(ids.front(), 7u) << "appended behind";
  EXPECT_EQ(*std::next(ids.begin()), 0x100u);
  // The last pair is (19, 255), and 19 * 256 + 255 = 0x13FF.
  EXPECT_EQ(ids.back(), 0x13FFu);
  // "Kelpie Receiver" creates a Camera Link camera, on a device of another
  // vendor too: the library's own types pass the vendor check.
  nvi::EmuOptions options;
  options.identity.moduleId = 4;
  options.identity.vendorId = 5;
  Connect("127.0.109.6", options);
  // 0xFF00 is the pair (255, 0), the single id entered for the receiver.
  ASSERT_EQ(registry.FindCamera(0xFF00), 0u);
  QvCameraInterface* camera = nullptr;
  ASSERT_EQ(registry.CreateCamera(&camera, grabber.get()), 0u) << Message(registry);
  EXPECT_NE(dynamic_cast<QvCameraLink*>(camera), nullptr);
  EXPECT_EQ(camera->GetLimits().mPixelTypes.size(), 76u);
  // The created camera belongs to the caller and is deleted before the pointer is used for the
  // next one.
  delete camera;
  // Creating by name must give the LVDS type although the last search selected the receiver.
  ASSERT_EQ(registry.CreateCamera("LVDS Camera (RS422)", &camera, grabber.get()), 0u);
  EXPECT_NE(dynamic_cast<QvCameraLVDS*>(camera), nullptr);
  delete camera;
}

// Pins down the order of an update: the control register, then the module reset, then the grabber
// registers.
TEST_F(CameraTypes, HpxGBitsSequenceWritesTheControlRegisterThenTheGrabberRegisters) {
  Connect("127.0.109.7");
  emulator->PokeRegister(0x60, 1);  // what the new camera adopts
  QvCameraRegistry registry;
  ASSERT_EQ(registry.FindCamera("Standard CameraLink Camera"), 0u);
  QvCameraInterface* made = nullptr;
  ASSERT_EQ(registry.CreateCamera(&made, grabber.get()), 0u) << Message(registry);
  std::unique_ptr<QvCameraInterface> camera(made);
  // Drops what connecting and construction sent, so the counts below cover the update alone.
  emulator->ClearReceived();
  // How many register writes the interface had taken when the module reset came.
  auto beforeReset = std::make_shared<std::atomic<long>>(-1);
  nvi::EmuDevice* device = emulator.get();
  emulator->OnCommand([beforeReset, device](nvi::EmuPort&, const nvi::Datagram&, const nvi::WireHeader& h) {
    long none = -1;
    // The exchange succeeds only while the counter is still -1, so the first reset is recorded and
    // a later one cannot overwrite it.
    if (h.command == nvi::kCmdModule && h.address == nvi::kModuleReset)
      beforeReset->compare_exchange_strong(none, static_cast<long>(device->RegisterWrites().size()));
    return false;
  });
  camera->SetSizeX(1024);
  camera->SetSizeY(768);
  camera->SetDecimationX(1);
  camera->SetDecimationY(1);
  camera->SetBinningX(1);
  camera->SetBinningY(1);
  ASSERT_EQ(camera->UpdateToCamera(false), 0u) << Message(*camera);
  const Writes writes = WritesTo({0x60, 0x0C, 0x10, 0x14, 0x18, 0x30, 0x40});
  ASSERT_EQ(writes.size(), 7u);
  EXPECT_EQ(writes[0].first, 0x60u) << "the control register first";
  EXPECT_EQ(writes[0].second, 1u);
  // 1024 * 768 = 786432, the product of the two sizes set above.
  EXPECT_EQ(writes[1], std::make_pair(0x0Cu, 1024u * 768u));
  EXPECT_EQ(writes[2], std::make_pair(0x10u, 1024u));
  EXPECT_EQ(ModuleResets(), 1u);
  // 0x60 before the module reset, the six grabber registers after it.
  const Writes all = emulator->RegisterWrites();
  // Still -1 would mean that no reset was seen, and the split below would have no meaning.
  ASSERT_GE(beforeReset->load(), 0);
  ASSERT_LE(static_cast<size_t>(beforeReset->load()), all.size());
  Writes before, after;
  // Splits the writes by position: an index below the recorded count was sent before the reset.
  // Writes outside the seven compared registers are skipped.
  for (size_t i = 0; i < all.size(); ++i) {
    if (std::find(writes.begin(), writes.end(), all[i]) == writes.end()) continue;
    (i < static_cast<size_t>(beforeReset->load()) ? before : after).push_back(all[i]);
  }
  EXPECT_EQ(before, Writes(writes.begin(), writes.begin() + 1));
  EXPECT_EQ(after, Writes(writes.begin() + 1, writes.end()));
}

TEST_F(CameraTypes, AFailedControlReadAtConstructionLeavesTheDefaults) {
  Connect("127.0.109.8");
  // This word differs from the defaults in what is tested: data valid is on (bit 16) and the
  // serial select is 0. If it were taken despite the error, both checks would fail.
  emulator->PokeRegister(0x60, 0x0679B400u);
  emulator->ErrorRegister(0x60, 1);
  QvCameraLink camera(grabber.get());
  // The failed read is not reported, so a caller cannot learn of it from the error record.
  EXPECT_EQ(camera.GetErrorInfo(nullptr), 0u);
  bool flag = true;
  camera.GetDataValidEnabled(flag);
  EXPECT_FALSE(flag);
  QvCameraLink::SerialSelectFunction select;
  camera.GetSerialSelectFunction(select);
  EXPECT_EQ(select, QvCameraLink::SERIAL_SELECT_UART0);
  // Without the fault the register's content is taken.
  grabber->UnlinkFrom(camera);
  QvCameraLink loaded(grabber.get());
  loaded.GetDataValidEnabled(flag);
  // Bit 16 of the same word now arrives, which shows that the defaults above were due to the
  // failed read.
  EXPECT_TRUE(flag);
}

TEST_F(CameraTypes, AMulticastSlaveLeavesTheControlRegisterButCopiesTheDecimation) {
  Start("127.0.109.9");
  emulator->SetResetFlag(false);
  ASSERT_EQ(grabber->Connect(SlaveConfig("127.0.109.9"), QvDevice::FLAG_MULTICAST_NO_DATA), 0u);
  QvCameraLink camera(grabber.get());
  ASSERT_EQ(camera.GetErrorInfo(nullptr), 0u) << Message(camera);
  // 3 is copied to the grabber object by the update, although nothing is sent to the interface.
  ASSERT_EQ(camera.SetDecimationX(3), 0u);
  ASSERT_EQ(camera.UpdateToCamera(false), 0u);
  EXPECT_EQ(grabber->GetDecimationX(), 3);
  // Nothing was cleared beforehand, so this covers connecting and construction as well as the
  // update.
  EXPECT_TRUE(emulator->RegisterWrites().empty());
}

TEST_F(CameraTypes, TheClockPresenceIsReadFromTheRegister) {
  Connect("127.0.109.10");
  QvCameraLink camera(grabber.get());
  emulator->SetCameraClock(1);
  bool present = false;
  // The fresh read also stores its result, which the next query relies on.
  ASSERT_EQ(camera.GetClockPresence(present, true), 0u);
  EXPECT_TRUE(present);
  emulator->SetCameraClock(0);
  // The clock has stopped, but without a fresh read the stored answer stands.
  ASSERT_EQ(camera.GetClockPresence(present, false), 0u);
  EXPECT_TRUE(present) << "the last read";
  // A write falls to the table (which keeps no values here); reads report
  // the register's last value.
  EXPECT_EQ(camera.SetParameter("camera_link_clock_present", false), QV_RESULT_NOT_SUPPORTED);
  ASSERT_EQ(camera.GetParameter("camera_link_clock_present", present), 0u);
  // Reading by name does not refresh either; a caller who needs the present state must ask with
  // `fresh` set.
  EXPECT_TRUE(present);
}

// The LVDS camera answers to two names for one setting, so a write under either name must be seen
// under the other.
TEST_F(CameraTypes, LvdsNamesShareTheirTwinsValues) {
  Connect("127.0.109.11");
  QvCameraLVDS camera(grabber.get());
  ASSERT_EQ(camera.GetErrorInfo(nullptr), 0u) << Message(camera);
  EXPECT_EQ(camera.GetParameterCount(), 21);
  ASSERT_EQ(camera.SetParameter("camera_lvds_data_valid_polarity", true), 0u);
  bool value = false;
  ASSERT_EQ(camera.GetParameter("camera_link_data_valid_polarity", value), 0u);
  EXPECT_TRUE(value);
  // The opposite direction and the opposite value, so a leftover true from the first half cannot
  // pass.
  ASSERT_EQ(camera.SetParameter("camera_link_data_valid_polarity", false), 0u);
  ASSERT_EQ(camera.GetParameter("camera_lvds_data_valid_polarity", value), 0u);
  EXPECT_FALSE(value);
  ASSERT_EQ(camera.SetParameter("camera_lvds_frame_valid_function_select", uint8_t{4}), 0u);
  uint8_t function = 0;
  camera.GetFrameValidFunctionSelect(function);
  EXPECT_EQ(function, 4);
  // GPIO output enabled: bit 19 at the next update.
  ASSERT_EQ(camera.SetGPIOOutputEnabled(true), 0u);
  // The parameter shows the new value at once, while the register follows at the update: bit 19 is
  // still 0 before it and 1 after it.
  ASSERT_EQ(camera.GetParameter("camera_lvds_gpio_output_enabled", value), 0u);
  EXPECT_TRUE(value);
  EXPECT_EQ(emulator->PeekRegister(0x60) & (1u << 19), 0u);
  ASSERT_EQ(camera.UpdateToCamera(false), 0u) << Message(camera);
  EXPECT_NE(emulator->PeekRegister(0x60) & (1u << 19), 0u);
}

}  // namespace
