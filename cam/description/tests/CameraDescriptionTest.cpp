// The camera description in XML: the document, the camera section, the
// parameter table, the grabber and input/output section and the Camera Link
// and LVDS sections, against an emulated two-channel interface with I/O
// blocks. The golden files are written by hand from the format's tables.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "CameraLinkLimits.h"
#include "EmuIo.h"
#include "EmulatedInterface.h"
#include "QvCameraInterface.h"
#include "QvCameraLVDS.h"
#include "QvCameraLink.h"
#include "QvGrabber.h"
#include "QvResultCode.h"
#include "QvXMLDocument.h"

namespace fs = std::filesystem;

namespace {

using PT = QvCameraInterface::ParameterType;

// Four pulse generators, one rescaler, delayer and counter, debouncing,
// timestamp triggers and GPIO function select.
constexpr uint32_t kConnectInfo = 0x80851114;

// These ranges decide which loads the tests can make fail. Two gains make tap 3 the first one
// refused, and a tap quantity of 4 still admits the 2 that is left of 258. `flip` switches only
// the support for image flipping, which FlipWithoutSupportLoadsAsFalse turns off.
QvCameraLimits ModelLimits(bool flip) {
  QvCameraLimits l;
  l.mLineScanSupported = true;
  l.mMaxSizeX = l.mMaxSizeY = 4096;
  l.mMaxOffsetX = l.mMaxOffsetY = 4096;
  l.mMaxBinningX = l.mMaxBinningY = 4;
  l.mMaxDecimationX = l.mMaxDecimationY = 4;
  l.mMaxTapQuantity = 4;
  l.mMaxBlackLevel = 255;
  l.mGainCount = 2;
  l.mMinGain = -100;
  l.mMaxGain = 100;
  l.mMinOffset = -50;
  l.mMaxOffset = 50;
  l.mMaxDigitalShift = 8;
  // The loop variable is a reference, so the assignment reaches the array in `l`. By value it
  // would set copies and leave the modes as they were.
  for (bool& mode : l.mSynchronizationModes) mode = true;
  l.mMinExposureTime = 1;
  l.mMaxExposureTime = 1000000;
  l.mMinFrameRate = 0.5;
  l.mMaxFrameRate = 100000.0;
  l.mTestPatternCount = 3;
  l.mImageFlipSupported = flip;
  l.AddPixelTypeInfo("Grayscale 8", 0x10001, 1);
  return l;
}

// The camera model on limits of its own, with its protected parts reachable.
struct ModelCamera : QvCameraInterface {
  // A frame rate in range, so that its defaults load back.
  ModelCamera(QvGrabber* grabber, bool flip = true) : QvCameraInterface(grabber, ModelLimits(flip)) {
    SetFrameRate(25.0);
  }
  using QvCameraInterface::AddEnumParameterValue;
  using QvCameraInterface::AddParameter;
  using QvCameraInterface::SetAutoParameterImplementation;
};

// Owns what a test builds, in layers: an emulated device, its I/O blocks, a grabber connected to
// it and a camera on that grabber. Connect and Make append to the vectors and hand out plain
// references. Those stay valid when a vector grows, since the vectors hold pointers, but they end
// with TearDown. The XML helpers below them write, edit and load files in a folder that belongs to
// the one test.
struct Description : EmulatedInterface {
  void SetUp() override {
    EmulatedInterface::SetUp();
    // Process id and test name together keep two test processes on one machine out of each other's
    // files. The folder is emptied before use because a process id can come round again after a
    // run that ended without its TearDown.
    folder = fs::temp_directory_path() / ("qv-camxml-" + std::to_string(getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  // Goes from the top layer down: a camera refers to its grabber, a grabber is connected to an
  // emulator, and an EmuIo was built on its EmuDevice. Clearing the emulators earlier would leave
  // the upper layers with references to destroyed objects.
  void TearDown() override {
    cameras.clear();
    grabbers.clear();
    ios.clear();
    emulators.clear();
    // With an error code, remove_all reports a failure through it and does not throw, so the base
    // class's TearDown below still runs.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    EmulatedInterface::TearDown();
  }

  // An emulated two-channel interface with I/O blocks on `address`, and a
  // grabber connected to it under the device name `name`.
  QvGrabber& Connect(const char* address, const char* name = "Line A", bool slave = false) {
    nvi::EmuOptions options;
    options.address = Own(address);
    options.interruptRepeatMs = 50;
    // Two channels are what gives the saved file its `triggering` elements with the ids 0 and 1,
    // which the GrabberSection tests remove one at a time.
    options.identity.channelCount = 2;
    options.connectInfo = kConnectInfo;
    emulators.push_back(std::make_unique<nvi::EmuDevice>(options));
    ios.push_back(std::make_unique<nvi::EmuIo>(*emulators.back()));
    // The checks in this function are EXPECT and not ASSERT: ASSERT leaves the function with a
    // bare return, which compiles only where the return type is void. A failed start is therefore
    // reported and the connect is still tried.
    std::string error;
    EXPECT_TRUE(emulators.back()->Start(&error)) << error;
    // A slave's group master has prepared the device.
    if (slave) emulators.back()->SetResetFlag(false);
    // A group of its own: with the group 0 channel 1's link would bind port 1
    // of every local address, which a run beside this one binds as well.
    QvConfig config = slave ? SlaveConfig(address, 74) : Config(address);
    // The name becomes the `name` attribute of the `camera` element, and a load finds its element
    // by it. Two grabbers with the same name, as in the multicast test, can thus read each other's
    // files. The device type is written beside it as `type`.
    config.SetName(name);
    config.SetDeviceType("Dual channel interface");
    grabbers.push_back(std::make_unique<QvGrabber>());
    QvGrabber& g = *grabbers.back();
    const uint32_t flags = slave ? QvDevice::FLAG_MULTICAST_NO_DATA : QvGrabber::FLAG_REUSE_SETTINGS;
    EXPECT_EQ(g.Connect(config, flags), 0u) << Message(g);
    // The emulator starts with delay 0, which the device refuses to write.
    if (!slave) {
      // Delay 1 goes in because loading a saved description programs the delayer again, and a
      // saved 0 would be refused there. A slave is left out: its description has no input/output
      // section.
      EXPECT_EQ(g.GetDevice().SetDelayer(0, 1, 0, 0), 0u) << Message(g.GetDevice());
    }
    return g;
  }
  // Builds a camera of the given type on `grabber`, with further arguments passed on to its
  // constructor, and checks that construction left no error. The reference is taken before the
  // pointer moves into `cameras`. The move changes only the owner, so the object stays where it
  // is.
  template <typename Camera, typename... Args>
  Camera& Make(QvGrabber& grabber, Args... args) {
    auto camera = std::make_unique<Camera>(&grabber, args...);
    EXPECT_EQ(camera->GetErrorInfo(nullptr), 0u) << Message(*camera);
    Camera& made = *camera;
    cameras.push_back(std::move(camera));
    return made;
  }

  // A document file holding its root element only, loaded, its cursor on it.
  std::unique_ptr<QvXMLDocument> RootOnly(const std::string& name = "config.xml") {
    return Document(name, "<configuration/>");
  }
  // Puts `text` into a file of the test's folder and loads it. The document keeps the path, so a
  // later WriteToFile goes back to the same file, where Text(name) can read it.
  std::unique_ptr<QvXMLDocument> Document(const std::string& name, const std::string& text) {
    const std::string path = (folder / name).string();
    // The stream is a temporary that is destroyed at the end of this statement, which flushes and
    // closes the file. LoadDocument below needs the complete text on disk.
    std::ofstream(path, std::ios::binary) << text;
    auto document = std::make_unique<QvXMLDocument>(path);
    EXPECT_EQ(document->LoadDocument(), 0u) << Message(*document);
    return document;
  }
  std::string Text(const std::string& name) const { return Read(folder / name); }
  // Binary mode keeps line ends as they are, since the golden comparisons go byte by byte. A file
  // that cannot be opened gives an empty string, so a wrong golden path shows up as a failed
  // comparison with empty text.
  static std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // A saved description, written to its file and read back as text.
  std::string Saved(const QvCameraInterface& camera, const std::string& name = "saved.xml") {
    auto document = RootOnly(name);
    EXPECT_EQ(camera.SaveToXML(*document), 0u) << Message(camera);
    EXPECT_EQ(document->WriteToFile(), 0u) << Message(*document);
    return Text(name);
  }
  // `text` with its first `from` replaced by `to` (which must be there).
  static std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    // Only the first occurrence changes, which matters for element names that come up more than
    // once, such as `trigger_mode` for each pulse generator. When `from` is absent the failure is
    // recorded and the text goes back unchanged, because replace() at npos would throw.
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
  }
  // `text` without the line that holds `part`.
  static std::string WithoutLine(const std::string& text, const std::string& part) {
    const size_t at = text.find(part);
    EXPECT_NE(at, std::string::npos) << part;
    if (at == std::string::npos) return text;
    // Cuts from after the previous line break to after the next one. In "a\nbXc\nd" with part "X"
    // at 3, begin is 2 and end is 6, which leaves "a\nd". On the first line rfind gives npos, and
    // adding 1 turns that into 0. An element has to stand on a line of its own, otherwise its
    // neighbours go with it.
    const size_t begin = text.rfind('\n', at) + 1;
    const size_t end = text.find('\n', at) + 1;
    return text.substr(0, begin) + text.substr(end);
  }
  // `text` without the element that starts with `open` and ends with `close`.
  static std::string WithoutBlock(const std::string& text, const std::string& open, const std::string& close) {
    const size_t at = text.find(open);
    // The search for `close` starts at the opening text, so an equal closing tag further up is
    // passed over: removing the `triggering` element with id 1 does not stop at the end of id 0.
    // If `open` is missing, this search starts at npos, finds nothing either, and the text is
    // returned whole.
    const size_t stop = text.find(close, at);
    EXPECT_NE(at, std::string::npos) << open;
    EXPECT_NE(stop, std::string::npos) << close;
    if (at == std::string::npos || stop == std::string::npos) return text;
    const size_t begin = text.rfind('\n', at) + 1;
    const size_t end = text.find('\n', stop) + 1;
    return text.substr(0, begin) + text.substr(end);
  }
  // Loads `text` into `camera` through a document of its own.
  uint32_t Load(QvCameraInterface& camera, const std::string& text, const std::string& name = "load.xml") {
    // A new document for each load puts the cursor back on the root. A failed load can leave the
    // cursor deep in the tree, which would spoil the next one. The result is returned unchecked,
    // since many callers expect a failure.
    auto document = Document(name, text);
    return camera.LoadFromXML(*document);
  }
  static size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    // Steps on by one character, so overlapping matches count too: "aa" is found twice in "aaa".
    // Callers choose a part that fits once per element, such as "<camera " with its blank, which
    // `<camera_link>` does not match.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }

  // The settings the golden files hold: the camera section of a Camera
  // Link camera, both channels, the globals and every I/O block.
  static void GoldenSettings(QvCameraInterface& camera) {
    // The ASSERTs here end only this helper, and the calling test goes on after it. The values
    // have to stay in step with both golden files, as the Camera Link and the LVDS test share
    // them.
    ASSERT_EQ(camera.SetImageType(QvCameraInterface::IMAGE_TYPE_AREA_SCAN), 0u);
    ASSERT_EQ(camera.SetSizeX(1024), 0u) << Message(camera);
    ASSERT_EQ(camera.SetSizeY(768), 0u);
    ASSERT_EQ(camera.SetOffsetX(16), 0u);
    ASSERT_EQ(camera.SetOffsetY(8), 0u);
    ASSERT_EQ(camera.SetDecimationX(2), 0u);
    ASSERT_EQ(camera.SetDecimationY(1), 0u);
    ASSERT_EQ(camera.SetDecimationBlockX(2), 0u);
    ASSERT_EQ(camera.SetPixelType(0x10001), 0u);
    ASSERT_EQ(camera.SetTapQuantity(2), 0u) << Message(camera);
    ASSERT_EQ(camera.SetSynchronizationMode(QvCameraInterface::SYNC_EX_SYNC_PROGRAMMABLE), 0u);
    ASSERT_EQ(camera.SetExposureTime(20000), 0u);
    // More digits than the file keeps: the frame rate is written with six significant digits, as
    // 1234.57.
    ASSERT_EQ(camera.SetFrameRate(1234.5678), 0u);
    QvGrabber& g = camera.GetGrabber();
    const QvChannel zero(0, ""), one(1, "");
    // Channel 1 gets the opposite of channel 0 for each flag, and another frame skip and pipe
    // count. A save that mixed up the channels would therefore differ from the golden file.
    g.SetForceSingleShot(true, zero);
    g.SetFrameSkip(3, zero);
    g.SetGPIOTrigger(false, zero);
    g.SetAutoInternalRetrigger(true, zero);
    g.SetPipeCount(QvGrabber::PIPE_COUNT_3, zero);
    g.SetForceSingleShot(false, one);
    g.SetFrameSkip(0, one);
    g.SetGPIOTrigger(true, one);
    g.SetAutoInternalRetrigger(false, one);
    g.SetPipeCount(QvGrabber::PIPE_COUNT_1, one);
    g.SetImageGenerator(true);
    ASSERT_EQ(g.SetWaterLevel(2), 0u);
    ASSERT_EQ(g.SetPixelShifting(4), 0u);
    ASSERT_EQ(g.SetPortMapping(1), 0u);
    g.SetPixelInversion(true);
    g.EnableBadImagePassthrough(false);
    g.IgnoreMissingPackets(true);
    ASSERT_EQ(g.SetInterlacedFieldMode(2), 0u);
    g.SetUndefinedSizeX(true);
    g.SetUndefinedSizeY(false);
    g.SetImageSequenceInData(true);
    QvDevice& d = g.GetDevice();
    // The loop below programs four generators, a number that comes from the connect information
    // given to the emulator. Checking it first gives a clear failure if that constant changes.
    ASSERT_EQ(d.GetPulseGeneratorCount(), 4);
    for (uint16_t i = 0; i < 4; ++i) {
      // Delay, width, granularity and mode follow the index, and odd generators are periodic.
      // Generator 3 gets delay 13, width 103, granularity 3, periodic and mode 3, the numbers that
      // the load-back test asks for.
      ASSERT_EQ(d.SetPulseGenerator(i, 10 + i, 100 + i, static_cast<uint8_t>(i), i % 2 == 1, static_cast<uint8_t>(i)),
                0u)
          << Message(d);
    }
    ASSERT_EQ(d.SetRescaler(0, 1, 2, 500, 3, true, 2, 40), 0u) << Message(d);
    ASSERT_EQ(d.SetDelayer(0, 5, 6, 7), 0u) << Message(d);
    ASSERT_EQ(d.SetCounter(0, 1, 2, 3, 4), 0u) << Message(d);
    ASSERT_EQ(d.SetCounterCompareValue(0, 123456), 0u) << Message(d);
    ASSERT_EQ(d.SetDebouncing(1, 2, 3, 4), 0u) << Message(d);
    // Clear mode 1 ("on apply") is saved as 0.
    ASSERT_EQ(d.SetTimestampCounter(2, 2, 5, 1, 6, 1, false), 0u) << Message(d);
    ASSERT_EQ(d.SetGPIOConfiguration(8, 9, 10, 11, 12, 13, 14, 15), 0u) << Message(d);
    ASSERT_EQ(d.SetGPIOFunction(0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3), 0u) << Message(d);
    // The program goes through the parameter interface of the camera, not through the device. Its
    // ampersand also makes the save escape a character that XML does not allow in plain text.
    ASSERT_EQ(camera.SetParameter("look_up_table", std::string("Q0=I0&I1")), 0u) << Message(camera);
  }
  static void GoldenControl(QvCameraLink& camera, QvCameraLink::SerialSelectFunction serial) {
    // Takes a QvCameraLink, which an LVDS camera is as well, so both golden files share these nine
    // values. The serial select is an argument because the two files differ in it. The function
    // selects 3 and 5 are unequal, so a swap of frame and line would show.
    ASSERT_EQ(camera.SetDataValidEnabled(true), 0u);
    ASSERT_EQ(camera.SetSerialSelectFunction(serial), 0u);
    ASSERT_EQ(camera.SetDataValidPolarity(false), 0u);
    ASSERT_EQ(camera.SetLineValidPolarity(true), 0u);
    ASSERT_EQ(camera.SetFrameValidPolarity(false), 0u);
    ASSERT_EQ(camera.SetLineValidEdgeSensitive(true), 0u);
    ASSERT_EQ(camera.SetFrameValidEdgeSensitive(false), 0u);
    ASSERT_EQ(camera.SetFrameValidFunctionSelect(3), 0u);
    ASSERT_EQ(camera.SetLineValidFunctionSelect(5), 0u);
  }
  static std::string Golden(const char* name) { return Read(fs::path(QV_GOLDEN_DIR) / name); }

  fs::path folder;
  // Each Connect appends one entry to `emulators`, `ios` and `grabbers`, so back() belongs to the
  // latest connection, which the multicast test relies on. Members are destroyed in reverse order
  // of declaration, so without a TearDown the cameras would still go first and the emulators last.
  std::vector<std::unique_ptr<nvi::EmuDevice>> emulators;
  std::vector<std::unique_ptr<nvi::EmuIo>> ios;
  std::vector<std::unique_ptr<QvGrabber>> grabbers;
  std::vector<std::unique_ptr<QvCameraInterface>> cameras;
};

// ---- the document ----

TEST_F(Description, ACameraLinkSaveIntoARootOnlyDocumentIsTheGoldenFile) {
  QvCameraLink& camera = Make<QvCameraLink>(Connect("127.0.110.1"));
  GoldenSettings(camera);
  GoldenControl(camera, QvCameraLink::SERIAL_SELECT_UART0);
  auto document = RootOnly();
  ASSERT_EQ(camera.SaveToXML(*document), 0u) << Message(camera);
  std::string name;
  document->GetName(name);
  EXPECT_EQ(name, "configuration") << "the cursor is back on the parent of \"camera\"";
  ASSERT_EQ(document->WriteToFile(), 0u);
  // The comparison covers the whole text, so the order of elements, the indentation and the line
  // ends are part of the format that is checked here.
  EXPECT_EQ(Text("config.xml"), Golden("camera_link.xml"));
}

// Nine of the ten values are the control values that GoldenControl sets. The tenth is the GPIO
// output, which only the LVDS section holds.
TEST_F(Description, AnLvdsSaveIsTheGoldenFileWithTenValuesAndNoCameraLinkSection) {
  QvCameraLVDS& camera = Make<QvCameraLVDS>(Connect("127.0.110.2"));
  GoldenSettings(camera);
  GoldenControl(camera, QvCameraLink::SERIAL_SELECT_UNUSED);
  ASSERT_EQ(camera.SetGPIOOutputEnabled(true), 0u);
  const std::string text = Saved(camera);
  EXPECT_EQ(text, Golden("camera_lvds.xml"));
  EXPECT_EQ(text.find("<camera_link"), std::string::npos);
  const std::string section = text.substr(text.find("<camera_lvds>"));
  // Closing tags are counted, so an element counts once. The underscore at the end keeps the
  // closing tag of the section itself out of the count.
  EXPECT_EQ(Count(section, "</camera_lvds_"), 10u);
  EXPECT_LT(section.find("<camera_lvds_line_valid_function_select>"),
            section.find("<camera_lvds_gpio_output_enabled>"));
  EXPECT_EQ(section.find("clock_present"), std::string::npos);
}

// The camera has only its defaults before the load, so the values checked come from the file. The
// single checks tell which part is wrong, and the save at the end covers the rest by comparing the
// whole text.
TEST_F(Description, TheGoldenFilesLoadBackIntoFreshCameras) {
  QvGrabber& grabber = Connect("127.0.110.3");
  QvCameraLink& camera = Make<QvCameraLink>(grabber);
  ASSERT_EQ(Load(camera, Golden("camera_link.xml")), 0u) << Message(camera);
  uint16_t size = 0, block = 0;
  camera.GetSizeX(size);
  EXPECT_EQ(size, 1024);
  camera.GetDecimationBlockX(block);
  EXPECT_EQ(block, 2);
  double rate = 0;
  camera.GetFrameRate(rate);
  // The text 1234.57 is parsed as a float and then widened, which does not give the double nearest
  // to 1234.57. The expected value has to take the same way. Saved again with six digits it still
  // reads 1234.57, so the round trip below holds.
  EXPECT_DOUBLE_EQ(rate, static_cast<double>(1234.57f)) << "read as a float";
  uint8_t function = 0;
  camera.GetLineValidFunctionSelect(function);
  EXPECT_EQ(function, 5);
  EXPECT_EQ(grabber.GetPipeCount(QvChannel(0, "")), QvGrabber::PIPE_COUNT_3);
  EXPECT_EQ(grabber.GetPipeCount(QvChannel(1, "")), QvGrabber::PIPE_COUNT_1);
  EXPECT_EQ(grabber.GetPortMapping(), 1);
  uint16_t delay = 0, width = 0;
  uint8_t granularity = 0, mode = 0;
  bool periodic = false;
  ASSERT_EQ(grabber.GetDevice().GetPulseGenerator(3, delay, width, granularity, periodic, mode), 0u);
  EXPECT_EQ(delay, 13);
  EXPECT_EQ(width, 103);
  EXPECT_EQ(mode, 3);
  // Saving what was loaded gives the file again.
  EXPECT_EQ(Saved(camera), Golden("camera_link.xml"));
}

// Saves into a document that already has this device's element, the usual case for a configuration
// file in use. The sections have to be replaced, not appended, and the new size has to be the one
// that a later load finds.
TEST_F(Description, SavingAgainIntoTheFileReadBackKeepsOneOfEach) {
  QvCameraLink& camera = Make<QvCameraLink>(Connect("127.0.110.4"));
  camera.SetSizeX(640);
  Saved(camera, "again.xml");
  camera.SetSizeX(800);
  {
    QvXMLDocument document((folder / "again.xml").string());
    ASSERT_EQ(document.LoadDocument(), 0u);
    ASSERT_EQ(camera.SaveToXML(document), 0u) << Message(camera);
    ASSERT_EQ(document.WriteToFile(), 0u);
  }
  const std::string text = Text("again.xml");
  EXPECT_EQ(Count(text, "<camera "), 1u) << text;
  EXPECT_EQ(Count(text, "<NQ2400-DVT>"), 1u);
  EXPECT_EQ(Count(text, "<camera_link>"), 1u);
  EXPECT_EQ(Count(text, "<grabber>"), 1u);
  EXPECT_NE(text.find("<size_x>800</size_x>"), std::string::npos);
  EXPECT_EQ(text.find("camera_specific"), std::string::npos) << "no table without the flag";
  camera.SetSizeX(100);
  ASSERT_EQ(Load(camera, text), 0u) << Message(camera);
  uint16_t size = 0;
  camera.GetSizeX(size);
  EXPECT_EQ(size, 800);
}

// Two devices share one document. The loads run in the other order than the saves, on the same
// document object, so the second works only if the first brings the cursor back to the parent of
// the `camera` elements.
TEST_F(Description, EachDeviceNameHasItsCameraElement) {
  QvCameraLink& a = Make<QvCameraLink>(Connect("127.0.110.5", "Line A"));
  QvCameraLink& b = Make<QvCameraLink>(Connect("127.0.110.6", "Line B"));
  ASSERT_EQ(a.SetSizeX(112), 0u) << Message(a);
  ASSERT_EQ(b.SetSizeX(224), 0u) << Message(b);
  {
    auto document = RootOnly("two.xml");
    ASSERT_EQ(a.SaveToXML(*document), 0u) << Message(a);
    ASSERT_EQ(b.SaveToXML(*document), 0u) << Message(b);
    ASSERT_EQ(document->WriteToFile(), 0u);
  }
  const std::string text = Text("two.xml");
  EXPECT_EQ(Count(text, "<camera "), 2u);
  EXPECT_NE(text.find("<camera name=\"Line A\" type=\"Dual channel interface\">"), std::string::npos);
  EXPECT_NE(text.find("<camera name=\"Line B\" type=\"Dual channel interface\">"), std::string::npos);
  a.SetSizeX(1);
  b.SetSizeX(1);
  auto document = Document("two-read.xml", text);
  ASSERT_EQ(b.LoadFromXML(*document), 0u) << Message(b);
  ASSERT_EQ(a.LoadFromXML(*document), 0u) << Message(a);
  uint16_t size = 0;
  a.GetSizeX(size);
  EXPECT_EQ(size, 112);
  b.GetSizeX(size);
  EXPECT_EQ(size, 224);
  // A document without this device's name.
  EXPECT_EQ(Load(b, Saved(a, "only-a.xml")), QV_RESULT_NOT_FOUND);
  EXPECT_EQ(Message(b), "Could not find camera in document");
}

// Only direct children of the cursor's element are searched. With a `group` put around it, the old
// `camera` is one level too deep for the load. The save does not find it either and adds a second
// one next to the group, hence the count of 2.
TEST_F(Description, ACameraElementDeeperDownIsNotFound) {
  QvCameraLink& camera = Make<QvCameraLink>(Connect("127.0.110.7"));
  const std::string text = Saved(camera);
  const std::string deeper = Replaced(Replaced(text, "<configuration>", "<configuration>\n<group>"), "</configuration>",
                                      "</group>\n</configuration>");
  EXPECT_EQ(Load(camera, deeper), QV_RESULT_NOT_FOUND);
  EXPECT_EQ(Message(camera), "Could not find camera in document");
  auto document = Document("deeper.xml", deeper);
  ASSERT_EQ(camera.SaveToXML(*document), 0u);
  ASSERT_EQ(document->WriteToFile(), 0u);
  EXPECT_EQ(Count(Text("deeper.xml"), "<camera "), 2u) << "a new element under the cursor";
}

// The name does not fit the buffer used for it, and the attribute comes out empty. The load gets
// the same empty text for this device, so the two sides still match.
TEST_F(Description, ADeviceNameOverTheBufferIsWrittenEmpty) {
  const std::string name(1100, 'n');
  QvCameraLink& camera = Make<QvCameraLink>(Connect("127.0.110.9", name.c_str()));
  const std::string text = Saved(camera);
  EXPECT_NE(text.find("<camera name=\"\" type=\"Dual channel interface\">"), std::string::npos) << text.substr(0, 200);
  EXPECT_EQ(Load(camera, text), 0u) << "looked up with the empty text too: " << Message(camera);
}

// The `camera` element is there but the settings inside it are not, which is reported as a
// corrupted file. A document without the device's `camera` element gives QV_RESULT_NOT_FOUND
// instead.
TEST_F(Description, NoSettingsElementIsRaisedAndStored) {
  QvCameraLink& camera = Make<QvCameraLink>(Connect("127.0.110.8"));
  const std::string text = Saved(camera);
  EXPECT_EQ(Load(camera, WithoutBlock(text, "<NQ2400-DVT>", "</NQ2400-DVT>")), QV_RESULT_CORRUPTED_FILE);
  EXPECT_EQ(Message(camera), "No settings for NQ2400-DVT in XML");
}

// ---- the camera section ----

TEST_F(Description, ImageTypeTextsAreComparedExactly) {
  ModelCamera& camera = Make<ModelCamera>(Connect("127.0.110.10"));
  ASSERT_EQ(camera.SetImageType(QvCameraInterface::IMAGE_TYPE_LINE_SCAN), 0u);
  const std::string text = Saved(camera);
  EXPECT_NE(text.find("<image_type>line scan</image_type>"), std::string::npos);
  EXPECT_EQ(Load(camera, Replaced(text, "line scan", "Line scan")), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(camera), "Invalid image type");
  // Relies on a new camera being in the "free run programmable" mode. With another default,
  // Replaced would report that the text is not there. Only the capital P differs from the accepted
  // text.
  EXPECT_EQ(Load(camera, Replaced(text, "<synchronization_mode>free run programmable",
                                  "<synchronization_mode>free run Programmable")),
            QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(camera), "Invalid synchronization mode");
}

// The camera still holds 3 and 4 when the shortened file is loaded, so reading 1 shows that the
// load writes the default and does not merely skip the missing value. A number such as 7 is
// different: it parses, goes to the setter and is refused there.
TEST_F(Description, MissingDecimationBlocksLoadAsOneAndASevenFailsTheSetter) {
  ModelCamera& camera = Make<ModelCamera>(Connect("127.0.110.11"));
  ASSERT_EQ(camera.SetDecimationBlockX(3), 0u);
  ASSERT_EQ(camera.SetDecimationBlockY(4), 0u);
  const std::string text = Saved(camera);
  EXPECT_NE(text.find("<decimation_block_x>3</decimation_block_x>"), std::string::npos);
  const std::string without = WithoutLine(WithoutLine(text, "<decimation_block_x>"), "<decimation_block_y>");
  ASSERT_EQ(Load(camera, without), 0u) << Message(camera);
  uint16_t x = 0, y = 0;
  camera.GetDecimationBlockX(x);
  camera.GetDecimationBlockY(y);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 1);
  // Not a 16-bit number: 1 as well.
  ASSERT_EQ(Load(camera, Replaced(text, "<decimation_block_x>3", "<decimation_block_x>many")), 0u);
  camera.GetDecimationBlockX(x);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(Load(camera, Replaced(text, "<decimation_block_x>3", "<decimation_block_x>7")), QV_RESULT_INVALID_ARGUMENT);
  // rfind with position 0 can match only at the start, so this checks the beginning of the message
  // and leaves the range that follows it open.
  EXPECT_EQ(Message(camera).rfind("Invalid horizontal decimation block, must be between ", 0), 0u) << Message(camera);
}

// 1234.5678 is saved as 1234.57 and read as the float nearest to that. Exact equality is right
// here, because both sides are the same float widened to double.
TEST_F(Description, FrameRateIsWrittenWithSixDigitsAndReadAsAFloat) {
  ModelCamera& camera = Make<ModelCamera>(Connect("127.0.110.12"));
  ASSERT_EQ(camera.SetFrameRate(1234.5678), 0u);
  const std::string text = Saved(camera);
  EXPECT_NE(text.find("<frame_rate>1234.57</frame_rate>"), std::string::npos);
  ASSERT_EQ(Load(camera, text), 0u) << Message(camera);
  double rate = 0;
  camera.GetFrameRate(rate);
  EXPECT_EQ(rate, static_cast<double>(1234.57f));
}

// 258 fits in sixteen bits, and its low eight bits are 2, so the camera ends up with two taps and
// no error. 70000 is over 65535, does not pass the sixteen-bit read and fails.
TEST_F(Description, TapQuantityIsReadInSixteenBitsAndCutToEight) {
  ModelCamera& camera = Make<ModelCamera>(Connect("127.0.110.13"));
  const std::string text = Saved(camera);
  ASSERT_EQ(Load(camera, Replaced(text, "<tap_quantity>1", "<tap_quantity>258")), 0u) << Message(camera);
  uint8_t taps = 0;
  camera.GetTapQuantity(taps);
  EXPECT_EQ(taps, 2);
  EXPECT_EQ(Load(camera, Replaced(text, "<tap_quantity>1", "<tap_quantity>70000")), QV_RESULT_INVALID_ARGUMENT);
}

// The setters count taps from 1 and the file counts from 0, so tap 1 is `gain_0` and `offset_0`.
// Values are applied one after the other as they are read, gain before offset. An error thus
// leaves the earlier taps changed.
TEST_F(Description, GainsAndOffsetsByTheQuantity) {
  ModelCamera& camera = Make<ModelCamera>(Connect("127.0.110.14"));
  ASSERT_EQ(camera.SetGain(1, int16_t{10}), 0u);
  ASSERT_EQ(camera.SetOffset(1, int16_t{-5}), 0u);
  ASSERT_EQ(camera.SetGain(2, int16_t{20}), 0u);
  ASSERT_EQ(camera.SetOffset(2, int16_t{6}), 0u);
  const std::string text = Saved(camera);
  EXPECT_NE(
      text.find("<gains_and_offsets quantity=\"2\">\n        <gain_0>10</gain_0>\n        <offset_0>-5</offset_0>\n"
                "        <gain_1>20</gain_1>\n        <offset_1>6</offset_1>\n"),
      std::string::npos)
      << text;
  auto reset = [&] {
    for (uint16_t tap : {1, 2}) {
      camera.SetGain(tap, int16_t{0});
      camera.SetOffset(tap, int16_t{0});
    }
  };
  // Gives gain and offset of tap 1, then those of tap 2, the same order in which a load applies
  // them. In {10, -5, 20, 0} the load stopped before the last offset.
  auto values = [&] {
    std::vector<int16_t> v;
    for (uint16_t tap : {1, 2}) {
      int16_t gain = 0, offset = 0;
      camera.GetGain(tap, gain);
      camera.GetOffset(tap, offset);
      v.push_back(gain);
      v.push_back(offset);
    }
    return v;
  };
  // Without the attribute: nothing read, nothing changed.
  reset();
  ASSERT_EQ(Load(camera, Replaced(text, " quantity=\"2\"", "")), 0u) << Message(camera);
  EXPECT_EQ(values(), (std::vector<int16_t>{0, 0, 0, 0}));
  // Two without offset_1: gain 0, offset 0 and gain 1 are applied first.
  ASSERT_EQ(Load(camera, WithoutLine(text, "<offset_1>")), QV_RESULT_NOT_FOUND);
  EXPECT_EQ(values(), (std::vector<int16_t>{10, -5, 20, 0}));
  // More than the camera's taps, all present: the setter refuses tap 3.
  reset();
  const std::string three = Replaced(Replaced(text, "quantity=\"2\"", "quantity=\"3\""), "<offset_1>6</offset_1>",
                                     "<offset_1>6</offset_1><gain_2>1</gain_2><offset_2>1</offset_2>");
  EXPECT_EQ(Load(camera, three), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(camera), "Invalid tap index");
  EXPECT_EQ(values(), (std::vector<int16_t>{10, -5, 20, 6}));
  // Leading number: "2 taps" reads two.
  reset();
  ASSERT_EQ(Load(camera, Replaced(text, "quantity=\"2\"", "quantity=\"2 taps\"")), 0u) << Message(camera);
  EXPECT_EQ(values(), (std::vector<int16_t>{10, -5, 20, 6}));
}

// Cut to 32 bits, 4294967296 would be 0 and 4294967297 would be 1, and both loads would succeed
// with a single gain in the file. The expected error at `gain_1`, with gain 10 already applied,
// shows that the count stayed large.
TEST_F(Description, AHugeQuantityRunsIntoTheFirstMissingGainAndANegativeOneReadsNone) {
  ModelCamera& camera = Make<ModelCamera>(Connect("127.0.110.15"));
  ASSERT_EQ(camera.SetGain(1, int16_t{10}), 0u);
  const std::string text = Saved(camera);
  // Gain list of one: a count beyond the 32 bits (2^32 and more) does not
  // wrap to a small one.
  const std::string one = WithoutLine(WithoutLine(text, "<gain_1>"), "<offset_1>");
  for (const char* huge : {"4294967296", "4294967297", "99999999999999999999999"}) {
    camera.SetGain(1, int16_t{0});
    EXPECT_EQ(Load(camera, Replaced(one, "quantity=\"2\"", std::string("quantity=\"") + huge + "\"")),
              QV_RESULT_NOT_FOUND)
        << huge;
    EXPECT_EQ(Message(camera), "Element \"gain_1\" does not exists.") << huge;
    int16_t gain = 0;
    camera.GetGain(1, gain);
    EXPECT_EQ(gain, 10) << huge;
  }
  // -4294967295 would become 1 in 32 unsigned bits and would then load gain 10. The empty text and
  // "x2" have no leading number and count as zero. The file still holds both gains, so a wrong
  // count would show.
  for (const char* none : {"-1", "-4294967295", "", "x2"}) {
    camera.SetGain(1, int16_t{0});
    EXPECT_EQ(Load(camera, Replaced(text, "quantity=\"2\"", std::string("quantity=\"") + none + "\"")), 0u)
        << none << ": " << Message(camera);
    // Starts at 5, which is neither the value in the file nor the one set before the load, so the
    // check cannot pass on an untouched variable.
    int16_t gain = 5;
    camera.GetGain(1, gain);
    EXPECT_EQ(gain, 0) << none;
  }
}

// A file from a camera that can flip has to load on one that cannot. The value true is dropped
// without an error and does not go through as a refused setting.
TEST_F(Description, FlipWithoutSupportLoadsAsFalse) {
  ModelCamera& camera = Make<ModelCamera>(Connect("127.0.110.16"), false);
  const std::string text = Saved(camera);
  ASSERT_EQ(Load(camera, Replaced(text, "<flip_image>false", "<flip_image>true")), 0u) << Message(camera);
  bool flip = true;
  camera.GetImageFlip(flip);
  EXPECT_FALSE(flip);
}

// The camera section and the grabber section each have a `test_pattern`. WithoutLine removes the
// first, the camera's, and the lookup then reaches the grabber's, whose value does not suit the
// camera. That is why the result is an invalid argument and not a missing element.
TEST_F(Description, AMissingCameraTestPatternFindsTheGrabbers) {
  ModelCamera& camera = Make<ModelCamera>(Connect("127.0.110.17"));
  const std::string text = Saved(camera);
  EXPECT_EQ(Load(camera, WithoutLine(text, "<test_pattern>0</test_pattern>")), QV_RESULT_INVALID_ARGUMENT);
}

// A load is not a transaction. The size 300 is read and set before the broken `size_y` ends the
// section, and nothing puts the old size back. Callers that need the former settings after an
// error have to keep them themselves.
TEST_F(Description, AFailedSectionLeavesWhatWasAppliedBefore) {
  ModelCamera& camera = Make<ModelCamera>(Connect("127.0.110.18"));
  ASSERT_EQ(camera.SetSizeX(300), 0u);
  const std::string text = Saved(camera);
  camera.SetSizeX(1);
  EXPECT_EQ(Load(camera, Replaced(text, "<size_y>", "<size_y>x")), QV_RESULT_INVALID_ARGUMENT);
  uint16_t size = 0;
  camera.GetSizeX(size);
  EXPECT_EQ(size, 300);
  EXPECT_EQ(Load(camera, WithoutBlock(text, "<windowing>", "</windowing>")), QV_RESULT_NOT_FOUND);
  EXPECT_EQ(Message(camera), "Could not find windowing in document");
  // Opening and closing tag are renamed apart, since Replaced changes only one place. Renaming
  // both keeps the document well formed, so it still loads and the error comes from the camera.
  EXPECT_EQ(Load(camera, Replaced(Replaced(text, "<gains_and_offsets quantity", "<gains quantity"),
                                  "</gains_and_offsets>", "</gains>")),
            QV_RESULT_CORRUPTED_FILE);
  EXPECT_EQ(Message(camera), "No settings for gains and offsets in XML");
}

// ---- the parameter table ----

struct TableCamera : ModelCamera {
  explicit TableCamera(QvGrabber* grabber) : ModelCamera(grabber) {
    // This flag makes the save write a `camera_specific` table and the load demand one. "a, b" and
    // "a__b" are two parameters that end up with the same XML name. The table expected below
    // contains neither `camera_link_extra` nor the enumeration `mode`.
    SetAutoParameterImplementation(true);
    AddParameter("a, b", PT::PT_INT, -1000L, 1000L);
    AddParameter("camera_link_extra", PT::PT_BOOL);
    AddParameter("mode", PT::PT_ENUMERATION);
    AddEnumParameterValue("mode", "one");
    AddParameter("a__b", PT::PT_INT, -1000L, 1000L);
    AddParameter("ratio", PT::PT_DOUBLE, 0.0, 10.0);
    AddParameter("label", PT::PT_STRING);
    AddParameter("small", PT::PT_CHAR, -100L, 100L);
  }
};

TEST_F(Description, TheTableIsWrittenUnderXmlNamesWithTheFlag) {
  TableCamera& camera = Make<TableCamera>(Connect("127.0.110.20"));
  ASSERT_EQ(camera.SetParameter("a, b", 12), 0u) << Message(camera);
  ASSERT_EQ(camera.SetParameter("a__b", 34), 0u);
  ASSERT_EQ(camera.SetParameter("ratio", 2.5), 0u);
  ASSERT_EQ(camera.SetParameter("label", std::string("x & y")), 0u);
  ASSERT_EQ(camera.SetParameter("small", char{-7}), 0u);
  const std::string text = Saved(camera);
  const size_t table = text.find("<camera_specific>");
  ASSERT_NE(table, std::string::npos) << text;
  // The table stands beside the settings element, inside `camera`, and not within the settings.
  // The load therefore has to get back up to `camera` before it can look for the table.
  EXPECT_GT(table, text.find("</NQ2400-DVT>"));
  const std::string section = text.substr(table, text.find("</camera_specific>") - table);
  // The section was cut just before its closing tag, so the expected text ends with that tag's
  // indentation. The two `a__b` elements stand in the order in which the parameters were added.
  EXPECT_EQ(section,
            "<camera_specific>\n      <a__b>12</a__b>\n      <a__b>34</a__b>\n      <ratio>2.5</ratio>\n"
            "      <label>x &amp; y</label>\n      <small>-7</small>\n    ");
  // Loading: both names find the first element; the table is read again
  // after a failed section.
  ASSERT_EQ(camera.SetParameter("a__b", 0), 0u);
  ASSERT_EQ(camera.SetParameter("ratio", 0.0), 0u);
  // The bad pixel type sets the result, yet the table is loaded after it: `ratio` is 2.5 again,
  // and "a__b" gets 12, the value of the first element, and not its own 34.
  EXPECT_EQ(Load(camera, Replaced(text, "<pixel_type_id>", "<pixel_type_id>x")), QV_RESULT_INVALID_ARGUMENT);
  int value = 0;
  camera.GetParameter("a__b", value);
  EXPECT_EQ(value, 12);
  double ratio = 0;
  camera.GetParameter("ratio", ratio);
  EXPECT_EQ(ratio, 2.5);
  // A reader that fails inside "windowing" leaves the cursor there: one
  // level up is "NQ2400-DVT", where no table is found.
  EXPECT_EQ(Load(camera, Replaced(text, "<size_x>", "<size_x>x")), QV_RESULT_NOT_FOUND);
  EXPECT_EQ(Message(camera), "Could not find camera specific tag");
  // The table's own checks apply.
  EXPECT_EQ(Load(camera, Replaced(text, "<ratio>2.5", "<ratio>11")), QV_RESULT_INVALID_ARGUMENT);
  // A missing table element is the document's error.
  EXPECT_EQ(Load(camera, WithoutLine(text, "<small>")), QV_RESULT_NOT_FOUND);
  EXPECT_EQ(Load(camera, WithoutBlock(text, "<camera_specific>", "</camera_specific>")), QV_RESULT_NOT_FOUND);
  EXPECT_EQ(Message(camera), "Could not find camera specific tag");
}

struct BadNameCamera : ModelCamera {
  explicit BadNameCamera(QvGrabber* grabber) : ModelCamera(grabber) {
    SetAutoParameterImplementation(true);
    AddParameter("(x)", PT::PT_BOOL);
  }
};

// Parentheses are not allowed in an XML element name and are not replaced the way comma and blank
// are in "a, b". The error appears at the save, while adding the parameter raises none.
TEST_F(Description, ANameXmlRefusesFailsTheSaveWithTheDocumentsError) {
  BadNameCamera& camera = Make<BadNameCamera>(Connect("127.0.110.21"));
  auto document = RootOnly();
  EXPECT_EQ(camera.SaveToXML(*document), QV_RESULT_UNEXPECTED_EXCEPTION);
}

struct EmptyTableCamera : ModelCamera {
  explicit EmptyTableCamera(QvGrabber* grabber) : ModelCamera(grabber) { SetAutoParameterImplementation(true); }
};

// With the flag set and no parameter added, the save still writes an empty element, which the load
// has to find. The base's own `look_up_table` parameter does not count as part of the table.
TEST_F(Description, AnEmptyTableIsWrittenAndNeeded) {
  EmptyTableCamera& camera = Make<EmptyTableCamera>(Connect("127.0.110.22"));
  const std::string text = Saved(camera);
  EXPECT_NE(text.find("<camera_specific/>"), std::string::npos) << text;
  EXPECT_EQ(Load(camera, text), 0u) << Message(camera);
}

// ---- the grabber and input/output section ----

struct GrabberSection : Description {
  // A saved description whose channels have distinct values, and channel
  // 0's pipe count 1.
  std::string Prepared(QvGrabber& g, QvCameraInterface& camera) {
    // Each of the five values differs between the channels, so a value that comes from the wrong
    // element is seen at once. The grabber keeps these settings after the save, and a test has to
    // call Clear before it loads.
    const QvChannel zero(0, ""), one(1, "");
    g.SetForceSingleShot(true, zero);
    g.SetFrameSkip(7, zero);
    g.SetGPIOTrigger(true, zero);
    g.SetAutoInternalRetrigger(true, zero);
    g.SetPipeCount(QvGrabber::PIPE_COUNT_1, zero);
    g.SetForceSingleShot(false, one);
    g.SetFrameSkip(9, one);
    g.SetGPIOTrigger(false, one);
    g.SetAutoInternalRetrigger(false, one);
    g.SetPipeCount(QvGrabber::PIPE_COUNT_3, one);
    return Saved(camera);
  }
  // The order of the fields matters: Of and the tests fill them by position, as single shot, GPIO
  // trigger, retrigger, frame skip and pipe count. That is not the order in which Prepared calls
  // the setters.
  struct Channel {
    bool single, gpio, retrigger;
    uint16_t skip;
    QvGrabber::PipeCount pipes;
    bool operator==(const Channel& o) const {
      return single == o.single && gpio == o.gpio && retrigger == o.retrigger && skip == o.skip && pipes == o.pipes;
    }
  };
  static Channel Of(QvGrabber& g, unsigned short n) {
    const QvChannel c(n, "");
    return {g.GetForceSingleShot(c), g.GetGPIOTrigger(c), g.GetAutoInternalRetrigger(c), g.GetFrameSkip(c),
            g.GetPipeCount(c)};
  }
  // PIPE_COUNT_0 serves as the mark for "not loaded". Prepared saves 1 and 3, and a missing
  // `pipe_count` element loads as 2, so a 0 after a load means that the channel's pipe count was
  // left alone.
  static void Clear(QvGrabber& g) {
    for (unsigned short n = 0; n < 2; ++n) {
      const QvChannel c(n, "");
      g.SetForceSingleShot(false, c);
      g.SetFrameSkip(0, c);
      g.SetGPIOTrigger(false, c);
      g.SetAutoInternalRetrigger(false, c);
      g.SetPipeCount(QvGrabber::PIPE_COUNT_0, c);
    }
  }
};

TEST_F(GrabberSection, OnlyChannelZerosElementGivesItsFourValuesToBothChannels) {
  QvGrabber& g = Connect("127.0.110.30");
  ModelCamera& camera = Make<ModelCamera>(g);
  const std::string text = Prepared(g, camera);
  Clear(g);
  ASSERT_EQ(Load(camera, WithoutBlock(text, "<triggering id=\"1\">", "</triggering>")), 0u) << Message(camera);
  // The second pair of parentheses is needed because the preprocessor would otherwise split the
  // braced list at its commas into several macro arguments.
  EXPECT_TRUE((Of(g, 0) == Channel{true, true, true, 7, QvGrabber::PIPE_COUNT_1}));
  EXPECT_TRUE((Of(g, 1) == Channel{true, true, true, 7, QvGrabber::PIPE_COUNT_0})) << "no pipe count for channel 1";
}

// The same fallback in the other direction: channel 0 takes the four values from the element of
// channel 1. The pipe count does not go along, so channel 0 keeps the 0 from Clear.
TEST_F(GrabberSection, OnlyChannelOnesElementGivesChannelZeroItsFourValues) {
  QvGrabber& g = Connect("127.0.110.31");
  ModelCamera& camera = Make<ModelCamera>(g);
  const std::string text = Prepared(g, camera);
  Clear(g);
  ASSERT_EQ(Load(camera, WithoutBlock(text, "<triggering id=\"0\">", "</triggering>")), 0u) << Message(camera);
  EXPECT_TRUE((Of(g, 0) == Channel{false, false, false, 9, QvGrabber::PIPE_COUNT_0}));
  EXPECT_TRUE((Of(g, 1) == Channel{false, false, false, 9, QvGrabber::PIPE_COUNT_3}));
}

TEST_F(GrabberSection, OptionalValuesTakeTheirDefaults) {
  QvGrabber& g = Connect("127.0.110.32");
  ModelCamera& camera = Make<ModelCamera>(g);
  g.SetWaterLevel(3);
  g.SetPortMapping(4);
  const std::string text = Prepared(g, camera);
  // The value in the search text selects the channel. Only channel 0 was saved with a pipe count
  // of 1, as channel 1 has 3.
  std::string edited = WithoutLine(text, "<pipe_count>1</pipe_count>");
  // 300 does not fit in eight bits and is treated like an absent element, which gives the default
  // 1. The camera held 3 before, so the 1 can only come from the load.
  edited = Replaced(edited, "<water_level>3", "<water_level>300");
  edited = WithoutLine(edited, "<port_mapping>");
  ASSERT_EQ(Load(camera, edited), 0u) << Message(camera);
  EXPECT_EQ(g.GetPipeCount(QvChannel(0, "")), QvGrabber::PIPE_COUNT_2);
  EXPECT_EQ(g.GetWaterLevel(), 1) << "present but no 8-bit value: missing";
  EXPECT_EQ(g.GetPortMapping(), 0);
  // A required per-channel value.
  EXPECT_EQ(Load(camera, WithoutLine(text, "<frame_skip>7")), QV_RESULT_NOT_FOUND);
  EXPECT_EQ(Message(camera), "Element \"frame_skip\" does not exists.");
}

// `trigger_mode` is tried first and `level_triggered` only when it is missing, with true giving
// mode 1. With neither present, the error names the second element, as that was the last one
// looked for.
TEST_F(GrabberSection, LevelTriggeredStandsInForAMissingTriggerMode) {
  QvGrabber& g = Connect("127.0.110.33");
  ModelCamera& camera = Make<ModelCamera>(g);
  QvDevice& d = g.GetDevice();
  ASSERT_EQ(d.SetPulseGenerator(0, 10, 20, 1, false, uint8_t{3}), 0u);
  const std::string text = Saved(camera);
  const std::string level = Replaced(text, "<trigger_mode>3</trigger_mode>", "<level_triggered>true</level_triggered>");
  ASSERT_EQ(Load(camera, level), 0u) << Message(camera);
  uint16_t delay = 0, width = 0;
  uint8_t granularity = 0, mode = 9;
  bool periodic = true;
  ASSERT_EQ(d.GetPulseGenerator(0, delay, width, granularity, periodic, mode), 0u);
  EXPECT_EQ(mode, 1);
  EXPECT_EQ(delay, 10);
  EXPECT_EQ(Load(camera, WithoutLine(text, "<trigger_mode>3</trigger_mode>")), QV_RESULT_NOT_FOUND);
  EXPECT_EQ(Message(camera), "Element \"level_triggered\" does not exists.");
  // The device makes the only range check.
  EXPECT_EQ(Load(camera, Replaced(text, "<trigger_mode>3", "<trigger_mode>5")), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(camera), "Invalid trigger mode, must be between 0 and 4");
}

// Only mode 2 survives. Set mode 1 is already saved as 0, and a 1 edited into the file loads as 0
// too, while clear mode 2 passes both ways unchanged.
TEST_F(GrabberSection, TimestampModesAreTwoOrZero) {
  QvGrabber& g = Connect("127.0.110.34");
  ModelCamera& camera = Make<ModelCamera>(g);
  QvDevice& d = g.GetDevice();
  ASSERT_EQ(d.SetTimestampCounter(1, 1, 2, 2, 3, 0, false), 0u);
  const std::string text = Saved(camera);
  EXPECT_NE(text.find("<set_mode>0</set_mode>"), std::string::npos);
  EXPECT_NE(text.find("<clear_mode>2</clear_mode>"), std::string::npos);
  ASSERT_EQ(Load(camera, Replaced(text, "<set_mode>0", "<set_mode>1")), 0u) << Message(camera);
  uint8_t granularity = 0, setMode = 9, setInput = 0, clearMode = 0, clearInput = 0, select = 0;
  ASSERT_EQ(d.GetTimestampCounter(granularity, setMode, setInput, clearMode, clearInput, select), 0u);
  EXPECT_EQ(setMode, 0);
  EXPECT_EQ(clearMode, 2);
}

// Each block is programmed as soon as it has been read. Debouncing and timestamp counter come
// before GPIO, so they hold the file's values when the missing element ends the load, and the GPIO
// inputs keep the 2 set after the save.
TEST_F(GrabberSection, WithoutGpioEverythingUpToTheTimestampCounterIsProgrammed) {
  QvGrabber& g = Connect("127.0.110.35");
  ModelCamera& camera = Make<ModelCamera>(g);
  QvDevice& d = g.GetDevice();
  ASSERT_EQ(d.SetDebouncing(5, 6, 7, 8), 0u);
  ASSERT_EQ(d.SetTimestampCounter(3, 2, 4, 0, 5, 1, false), 0u);
  ASSERT_EQ(d.SetGPIOConfiguration(1, 1, 1, 1, 1, 1, 1, 1), 0u);
  const std::string text = Saved(camera);
  ASSERT_EQ(d.SetDebouncing(0, 0, 0, 0), 0u);
  ASSERT_EQ(d.SetTimestampCounter(0, 0, 0, 0, 0, 0, false), 0u);
  ASSERT_EQ(d.SetGPIOConfiguration(2, 2, 2, 2, 2, 2, 2, 2), 0u);
  EXPECT_EQ(Load(camera, WithoutBlock(text, "<GPIO>", "</GPIO>")), QV_RESULT_NOT_FOUND);
  EXPECT_EQ(Message(camera), "Element \"GPIO\" does not exists.");
  uint16_t b[4] = {};
  ASSERT_EQ(d.GetDebouncing(b[0], b[1], b[2], b[3]), 0u);
  EXPECT_EQ(b[3], 8);
  uint8_t granularity = 0, setMode = 0, setInput = 0, clearMode = 0, clearInput = 0, select = 0;
  ASSERT_EQ(d.GetTimestampCounter(granularity, setMode, setInput, clearMode, clearInput, select), 0u);
  EXPECT_EQ(granularity, 3);
  EXPECT_EQ(setInput, 4);
  uint8_t in[8] = {};
  ASSERT_EQ(d.GetGPIOConfiguration(in[0], in[1], in[2], in[3], in[4], in[5], in[6], in[7]), 0u);
  EXPECT_EQ(in[0], 2) << "GPIO not programmed";
}

// Missing debouncer values are taken as 0 and still written, which overwrites the 5, 6, 7 and 8 in
// the device. A file without these elements therefore clears debouncing and does not preserve it.
// The values are unsigned, so a sum of 0 means four zeros.
TEST_F(GrabberSection, DebouncingIsWrittenEvenWithNoElements) {
  QvGrabber& g = Connect("127.0.110.36");
  ModelCamera& camera = Make<ModelCamera>(g);
  QvDevice& d = g.GetDevice();
  ASSERT_EQ(d.SetDebouncing(5, 6, 7, 8), 0u);
  std::string text = Saved(camera);
  for (const char* name : {"<debouncer_0>", "<debouncer_1>", "<debouncer_2>", "<debouncer_3>"})
    text = WithoutLine(text, name);
  ASSERT_EQ(Load(camera, text), 0u) << Message(camera);
  uint16_t b[4] = {9, 9, 9, 9};
  ASSERT_EQ(d.GetDebouncing(b[0], b[1], b[2], b[3]), 0u);
  EXPECT_EQ(b[0] + b[1] + b[2] + b[3], 0);
}

// The program text is stored in the camera before it is parsed for the device. The open
// parenthesis makes the parsing fail, but the parameter keeps the new text, and the next save
// would write it.
TEST_F(GrabberSection, ARejectedLookUpTableStaysInTheCamera) {
  QvGrabber& g = Connect("127.0.110.37");
  ModelCamera& camera = Make<ModelCamera>(g);
  const std::string text = Saved(camera);
  const std::string bad = Replaced(text, "<look_up_table></look_up_table>", "<look_up_table>Q0=(I0</look_up_table>");
  EXPECT_EQ(Load(camera, bad), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(camera), "Error parsing GPIO Look-up table program");
  std::string program;
  camera.GetParameter("look_up_table", program);
  EXPECT_EQ(program, "Q0=(I0");
}

TEST_F(GrabberSection, AMulticastSlaveWritesNoInputOutputAndIgnoresOne) {
  QvGrabber& master = Connect("127.0.110.38", "Line A");
  ModelCamera& source = Make<ModelCamera>(master);
  const std::string text = Saved(source, "master.xml");
  ASSERT_NE(text.find("<input_output>"), std::string::npos);
  QvGrabber& slave = Connect("127.0.110.39", "Line A", true);
  ASSERT_TRUE(slave.IsMulticastSlave());
  ModelCamera& camera = Make<ModelCamera>(slave);
  const std::string own = Saved(camera, "slave.xml");
  EXPECT_EQ(own.find("<input_output"), std::string::npos);
  EXPECT_NE(own.find("<image_sequence_id_in_data>"), std::string::npos);
  // The slave was connected last, so back() is its emulator. The number of writes is taken after
  // the slave's own setup and save, so a difference can only come from the load.
  const size_t before = emulators.back()->RegisterWrites().size();
  ASSERT_EQ(Load(camera, text), 0u) << Message(camera);
  EXPECT_EQ(emulators.back()->RegisterWrites().size(), before) << "no block programmed";
}

// The missing section is reported as a corrupted file, as with the camera's settings element,
// while a single missing value inside a section gives QV_RESULT_NOT_FOUND.
TEST_F(GrabberSection, NoGrabberElementIsACorruptFile) {
  QvGrabber& g = Connect("127.0.110.40");
  ModelCamera& camera = Make<ModelCamera>(g);
  const std::string text = Saved(camera);
  EXPECT_EQ(Load(camera, WithoutBlock(text, "<grabber>", "</grabber>")), QV_RESULT_CORRUPTED_FILE);
  EXPECT_EQ(Message(camera), "No settings for grabber in XML");
}

// ---- the Camera Link and LVDS sections ----

TEST_F(Description, ACameraLinkSectionWithItsTwoRequiredValuesLoadsTheRestAsFalseAndZero) {
  // The camera first gets Line Valid and Frame Valid settings that are switched on, and function
  // selects 3 and 5. The zeros and false values afterwards show that missing elements are written
  // as defaults and do not leave the former settings standing.
  QvCameraLink& camera = Make<QvCameraLink>(Connect("127.0.110.50"));
  GoldenControl(camera, QvCameraLink::SERIAL_SELECT_UART0);
  ASSERT_EQ(camera.SetFrameValidPolarity(true), 0u);
  const std::string text = Saved(camera);
  const std::string section =
      "    <camera_link>\n"
      "      <camera_link_data_valid_enabled>false</camera_link_data_valid_enabled>\n"
      "      <camera_link_serial_select>unused</camera_link_serial_select>\n"
      "    </camera_link>\n";
  // Takes the full section out and puts the short one before the closing tag of `camera`. The
  // search text ends with ">", so it does not match the closing tags that begin with `</camera_`.
  const std::string minimal =
      Replaced(WithoutBlock(text, "<camera_link>", "</camera_link>"), "  </camera>", section + "  </camera>");
  ASSERT_EQ(Load(camera, minimal), 0u) << Message(camera);
  bool flags[6] = {true, true, true, true, true, true};
  camera.GetDataValidEnabled(flags[0]);
  camera.GetDataValidPolarity(flags[1]);
  camera.GetLineValidPolarity(flags[2]);
  camera.GetFrameValidPolarity(flags[3]);
  camera.GetLineValidEdgeSensitive(flags[4]);
  camera.GetFrameValidEdgeSensitive(flags[5]);
  for (bool flag : flags) EXPECT_FALSE(flag);
  QvCameraLink::SerialSelectFunction serial;
  camera.GetSerialSelectFunction(serial);
  EXPECT_EQ(serial, QvCameraLink::SERIAL_SELECT_UNUSED);
  uint8_t frame = 9, line = 9;
  camera.GetFrameValidFunctionSelect(frame);
  camera.GetLineValidFunctionSelect(line);
  EXPECT_EQ(frame, 0);
  EXPECT_EQ(line, 0);
}

// Only the exact spelling is accepted, so "uart0" is an invalid value. Serial select and Data
// Valid Enabled are the two values of this section that must be present, and each one missing
// gives QV_RESULT_NOT_FOUND.
TEST_F(Description, SerialSelectTextsAreComparedExactly) {
  QvCameraLink& camera = Make<QvCameraLink>(Connect("127.0.110.51"));
  GoldenControl(camera, QvCameraLink::SERIAL_SELECT_UART0);
  const std::string text = Saved(camera);
  EXPECT_EQ(Load(camera, Replaced(text, ">UART0<", ">uart0<")), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(camera), "Invalid CameraLink Control value");
  EXPECT_EQ(Load(camera, WithoutLine(text, "<camera_link_serial_select>")), QV_RESULT_NOT_FOUND);
  EXPECT_EQ(Load(camera, WithoutLine(text, "<camera_link_data_valid_enabled>")), QV_RESULT_NOT_FOUND);
  // A function select of 6: the setter's refusal ends the load.
  EXPECT_EQ(Load(camera, Replaced(text, "<camera_link_frame_valid_function_select>3",
                                  "<camera_link_frame_valid_function_select>6")),
            QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(camera), "Invalid Frame Valid Function");
  EXPECT_EQ(Load(camera, WithoutBlock(text, "<camera_link>", "</camera_link>")), QV_RESULT_CORRUPTED_FILE);
  EXPECT_EQ(Message(camera), "No settings for CameraLink in XML");
}

// A Camera Link type whose Data Valid Enabled is locked at true.
struct LockedCamera : QvCameraLink {
  explicit LockedCamera(QvGrabber* grabber)
      : QvCameraLink(grabber, qv::cam::CameraLinkLimits(), true, false, SERIAL_SELECT_UART0, true, false, true, false,
                     true, false, true, false, true, false, true, true, 0, true, 0, true) {}
};

// The LVDS counterpart with the same lock. It takes no function selects in its constructor, so
// those stay at the 0 that the test below looks for in the saved text.
struct LockedLvds : QvCameraLVDS {
  explicit LockedLvds(QvGrabber* grabber)
      : QvCameraLVDS(grabber, qv::cam::CameraLinkLimits(), true, false, SERIAL_SELECT_UART0, true, false, true, false,
                     true, false, true, false, true, false, true, true) {}
};

// A Camera Link load goes by the lock and is refused. For LVDS, SetParameter is refused, which
// proves that the lock is in place, and yet the load changes the value. The range check remains in
// the LVDS load: function select 6 still fails.
TEST_F(Description, CameraLinkLoadsKeepTheLocksAndLvdsLoadsBypassThem) {
  LockedCamera& link = Make<LockedCamera>(Connect("127.0.110.52"));
  const std::string text = Saved(link);
  const std::string off =
      Replaced(text, "<camera_link_data_valid_enabled>true", "<camera_link_data_valid_enabled>false");
  EXPECT_EQ(Load(link, off), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(link), "Cannot change the Data Valid Enabled value");

  LockedLvds& lvds = Make<LockedLvds>(Connect("127.0.110.55"));
  EXPECT_EQ(lvds.SetParameter("camera_lvds_data_valid_enabled", false), QV_RESULT_INVALID_ARGUMENT);
  const std::string lvdsText = Saved(lvds, "lvds.xml");
  const std::string lvdsOff =
      Replaced(lvdsText, "<camera_lvds_data_valid_enabled>true", "<camera_lvds_data_valid_enabled>false");
  ASSERT_EQ(Load(lvds, lvdsOff), 0u) << Message(lvds);
  bool enabled = true;
  lvds.GetDataValidEnabled(enabled);
  EXPECT_FALSE(enabled);
  EXPECT_EQ(Load(lvds, Replaced(lvdsText, "<camera_lvds_line_valid_function_select>0",
                                "<camera_lvds_line_valid_function_select>6")),
            QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(lvds), "Invalid Line Valid Function");
}

// Both cameras sit on devices of the same name, so the LVDS camera finds its `camera` element and
// fails only at the section. The message speaks of CameraLink for LVDS as well.
TEST_F(Description, AnLvdsCameraNeedsItsOwnSection) {
  QvCameraLink& link = Make<QvCameraLink>(Connect("127.0.110.53"));
  const std::string linkOnly = Saved(link);
  QvCameraLVDS& lvds = Make<QvCameraLVDS>(Connect("127.0.110.56"));
  EXPECT_EQ(Load(lvds, linkOnly), QV_RESULT_CORRUPTED_FILE);
  EXPECT_EQ(Message(lvds), "No settings for CameraLink in XML");
  // Its section alone, without the GPIO output value: false.
  ASSERT_EQ(lvds.SetGPIOOutputEnabled(true), 0u);
  const std::string text = Saved(lvds, "lvds.xml");
  ASSERT_EQ(Load(lvds, WithoutLine(text, "<camera_lvds_gpio_output_enabled>")), 0u) << Message(lvds);
  bool enabled = true;
  lvds.GetGPIOOutputEnabled(enabled);
  EXPECT_FALSE(enabled);
}

// Nine values belong to this section, the ones that GoldenControl sets. The tenth of the LVDS
// section, the GPIO output, has no place here.
TEST_F(Description, TheClockPresenceAndGpioOutputAreNoPartOfTheCameraLinkSection) {
  QvCameraLink& camera = Make<QvCameraLink>(Connect("127.0.110.54"));
  const std::string text = Saved(camera);
  const std::string section = text.substr(text.find("<camera_link>"));
  EXPECT_EQ(Count(section, "</camera_link_"), 9u);
  EXPECT_EQ(section.find("clock_present"), std::string::npos);
  EXPECT_EQ(section.find("gpio_output"), std::string::npos);
}

}  // namespace
