/*
 * Drives the dead-pixel form's handlers against an emulated camera and checks the table files they
 * write, the commands that reach the camera and the state a detection leaves behind. A fixture
 * case first identifies a camera type through Camera(), which also builds the form; it then sets
 * controls or shared state, calls a handler and compares file lines or the commands recorded since
 * a mark. Form, read-out and test share the state behind App(), Cam(), Svc(), Readout() and
 * DeadPixState(). A detection runs by stages: the click sets stage 1, the read-out or the test
 * moves it on to 4, and the wait timer then finishes it.
 */
#include <gtest/gtest.h>

#include <QLineEdit>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AppState.h"
#include "CamControlServices.h"
#include "CamState.h"
#include "DetectDeadPix.h"
#include "DetectDeadPixView.h"
#include "EmuCameraModel.h"
#include "ServiceFormFixture.h"
#include "ServiceState.h"
#include "ServiceToolsServices.h"
#include "UiTest.h"
#include "WriteFileToCameraView.h"
#include "defaults/RegisterTables.h"
#include "log/WriteLog.h"
#include "processing/FrameProcessing.h"
#include "readout/FramesState.h"
#include "readout/PixelProcessing.h"
#include "requests/RemoteCamera.h"
#include "requests/RequestObserver.h"
#include "state/ImageGeometry.h"
#include "testing/EmulatedCameraFixture.h"
#include "texts/LanguageFile.h"
#include "vb/VbDate.h"
#include "vb/VbNumbers.h"

namespace {

using namespace qv::ui::testing;

// The dead-pixel form's code for an emulated camera on the Camera Link
// channel, identified, with a parameter set of the whole sensor; the camera
// control and the download form real, the frame read-out's detection state
// set by the test; everything on the camera's virtual clock.
class DeadPixTest : public ServiceFormFixture {
 protected:
  // The detection and read-out states outlive a single test, so they start here from their
  // defaults. Both time sources look the clock up at each call and give 0 while there is none, so
  // they do not depend on a clock existing yet.
  void SetUp() override {
    ServiceFormFixture::SetUp();
    // The clock counts nanoseconds. Divided by 1000 they are microseconds, which matches the
    // frequency of 1000000 given here: 2000000 ns read as 2000 counts, or 2 ms. The timer source
    // below gives seconds from the same clock, so counter and timer stay in step.
    modWritelog::SetCounterSource([this] { return clock ? clock->Now() / 1000 : 0; }, 1000000);
    vb::SetTimerSource([this] { return clock ? static_cast<double>(clock->Now()) / 1e9 : 0.0; });
    DeadPixState() = DeadPixFormState{};
    Readout() = FramesState{};
  }
  // The form goes first, then the download form it uploads through, and the base fixture last,
  // because both forms work on what the base has set up. The timer source is taken out here since
  // its lambda holds a pointer to this fixture.
  void TearDown() override {
    form.reset();
    download.Unload();
    vb::SetTimerSource({});
    DeadPixState() = DeadPixFormState{};
    ServiceFormFixture::TearDown();
  }

  // Has to run before C() or any handler is used, since it creates the form that they go through.
  // Form_Load comes last, when the camera is identified and the parameter set is filled in.
  void Camera(const std::string& model) {
    ASSERT_NO_FATAL_FAILURE(Identify(model));
    AppState& app = App();
    app.gCamParCamTyp = 0;
    app.gCamParScanMode = 0;
    // Maximum width and height make the parameter set cover the whole sensor, the condition
    // cmdDetect_Click checks before it starts a detection. The same two numbers then go to Cam()
    // as longs, where the read-out's line length and line count are kept.
    app.gaCamPar(0, CP_LineLen) = CamControl::AccessImageWidth(CamControl::GEOMETRY_MAXIMUM, 0);
    app.gaCamPar(0, CP_NumLin) = CamControl::AccessImageHeight(CamControl::GEOMETRY_MAXIMUM, 0);
    Cam().glngLineLen = vb::CLng(app.gaCamPar(0, CP_LineLen));
    Cam().glngNumLin = vb::CLng(app.gaCamPar(0, CP_NumLin));
    form = std::make_unique<DetectDeadPix>();
    form->Form_Load();
  }
  SetupControls& C() { return form->Controls(); }
  // Runs the text of each traced step since the mark together, so that a whole command sequence
  // can be compared with one literal, order included.
  std::string Joined(const nvi::EmuCameraMark& from) {
    std::string all;
    for (const auto& step : camera->Since(from)) all += step.text;
    return all;
  }
  // The file name is the stem and the camera's serial number: "badpix" gives badpix40004.dat for
  // the type 4 camera and badpix30003.dat for type 3.
  std::string TableFile(const char* stem) const {
    return ReadFile(dataFolder / (std::string(stem) + Cam().CamVers.strSerialNumber + ".dat"));
  }
  // A table file checked by Python: `expression` over its bytes d holds.
  bool PythonHolds(const std::string& stem, const std::string& expression) const {
    // The expression stands inside double quotes on the shell's command line and the path inside
    // single quotes, so an expression must use single quotes for its own strings. The doubled
    // backslashes in the callers reach Python as \r and \n escapes. Exit status 0 means that the
    // expression holds; a failed start of python3 counts as not holding.
    const std::string path = (dataFolder / (stem + Cam().CamVers.strSerialNumber + ".dat")).string();
    const std::string command = "python3 -c \"import sys; d=open(sys.argv[1],'rb').read(); sys.exit(0 if (" +
                                expression + ") else 1)\" '" + path + "'";
    return std::system(command.c_str()) == 0;
  }
  // Puts a finished detection result in place without running one. List and count are separate
  // fields and must agree; the count is 16 bits wide.
  void BadPixels(const std::vector<int32_t>& positions) {
    auto& p = Readout().processing;
    p.gBadPixelList = positions;
    p.gBadPixelCount = static_cast<int16_t>(positions.size());
  }
  // Only text closed by CR LF becomes a line; a rest without it is dropped. A table file that ends
  // in CR LF therefore gives 258 lines here, while Python's split in the tests below gives 259
  // with the empty piece at the end.
  std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    for (size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
      lines.push_back(text.substr(at, end - at));
    return lines;
  }

  // Members are destroyed in reverse order, so the form declared after the download form is gone
  // before it even without TearDown.
  WriteFileToCameraForm download;
  std::unique_ptr<DetectDeadPix> form;
};

// An unused entry of a type 4 table: no pixel bits and group 0. Type 3 fills up with ":r8200"
// words instead.
const std::string kZeroEntry4 = ":r8100:r8100:r8100:r8100";

// A short name stays whole. In the second name the separator at index 38 is passed over and the
// space goes in after the one at index 41, the first from index 40 on. A name with no separator
// there is cut hard after 40 characters, so 45 become 40 and 5.
TEST(DeadPixNames, FormsplitCutsLongNamesAfterTheFirstSeparatorFromForty) {
  EXPECT_EQ(formsplit("short.dat"), "file=short.dat");
  const std::string name = std::string(38, 'a') + "/bc/d/colcorr40004.dat";
  EXPECT_EQ(formsplit(name), "file=" + std::string(38, 'a') + "/bc/ d/colcorr40004.dat");
  const std::string plain(45, 'x');
  EXPECT_EQ(formsplit(plain), "file=" + std::string(40, 'x') + " " + std::string(5, 'x'));
}

// Type 4 entries cover groups of 16 pixels in four words: the low and high byte of the pixel mask,
// then the low and high byte of the group number. Position 4100 is group 256 (0x100), pixel 4, so
// the mask is 0x0010 and the entry reads 10, 00, 00, 01.
TEST_F(DeadPixTest, BadPixelFileOfType4AsWorkedOutByHand) {
  Camera("4");
  // The value 0x00F in the shadow of register 8 is what the first and last lines of the file,
  // ":r800F", carry; the expected lines depend on it.
  CamControl::AccessRegisterShadow(0, 8, 0x00F);
  C().SetValue("chkComment", 0);
  BadPixels({4100});
  form->CreatePixTable();
  const std::string file = TableFile("badpix");
  // Two frame lines of 8 bytes and 256 entries of 26 bytes, CR LF included: 16 + 6656 = 6672.
  EXPECT_EQ(file.size(), 6672u);
  const auto lines = Lines(file);
  ASSERT_EQ(lines.size(), 258u);
  EXPECT_EQ(lines[0], ":r800F");
  EXPECT_EQ(lines[1], ":r8110:r8100:r8100:r8101");
  for (size_t i = 2; i < 257; ++i) EXPECT_EQ(lines[i], kZeroEntry4) << i;
  EXPECT_EQ(lines[257], ":r800F");
  EXPECT_TRUE(PythonHolds("badpix", "len(d.split(b'\\r\\n')) == 259 and d.split(b'\\r\\n')[1] == "
                                    "b':r8110:r8100:r8100:r8101' and b'\\n' not in d.replace(b'\\r\\n', b'')"));
  EXPECT_TRUE(C()("lblFile", 0).visible);
  EXPECT_EQ(C().Text("lblFile", 0), formsplit((dataFolder / "badpix40004.dat").string()));

  // With comments; two pixels of one group; type 3.
  C().SetValue("chkComment", 1);
  form->CreatePixTable();
  EXPECT_EQ(Lines(TableFile("badpix"))[1], ":r8110:r8100:r8100:r8101  000,  X=256, Y=003, PixelNr. 4");
  C().SetValue("chkComment", 0);
  // 4105 is pixel 9 of the same group 256, so it sets bit 1 of the high mask byte (0x02) and
  // shares the entry with 4100. The list is out of order on purpose: the entry must not depend on
  // it.
  BadPixels({4105, 4100});
  form->CreatePixTable();
  EXPECT_EQ(Lines(TableFile("badpix"))[1], ":r8110:r8102:r8100:r8101");
}

// An empty list still gives a table of full length, and a list that is too long is cut to 256
// groups; the file has 258 lines in both cases.
TEST_F(DeadPixTest, BadPixelFileEdges) {
  Camera("4");
  CamControl::AccessRegisterShadow(0, 8, 0x00F);
  C().SetValue("chkComment", 0);
  BadPixels({});
  form->CreatePixTable();
  auto lines = Lines(TableFile("badpix"));
  ASSERT_EQ(lines.size(), 258u);
  for (size_t i = 1; i < 257; ++i) EXPECT_EQ(lines[i], kZeroEntry4);
  // 300 groups: the first 256 in table order, sorted by group.
  std::vector<int32_t> many;
  // The positions run downwards from group 299, each with pixel 1 (mask 0x02). The first 256
  // groups taken are therefore 299 down to 44, and sorting puts 44 (0x02C) first and 299 (0x12B)
  // last.
  for (int32_t k = 299; k >= 0; --k) many.push_back(k * 16 + 1);
  BadPixels(many);
  form->CreatePixTable();
  lines = Lines(TableFile("badpix"));
  ASSERT_EQ(lines.size(), 258u);
  EXPECT_EQ(lines[1], ":r8102:r8100:r812C:r8100");  // group 44 = 299 - 255
  EXPECT_EQ(lines[256], ":r8102:r8100:r812B:r8101");  // group 299
  // A refusal while a detection is armed writes nothing.
  Readout().processing.gPixelDetectStage = 1;
  ExpectBox("please wait for end of detection!", 1);
  // The file of the calls above has to go first, or its presence would say nothing about the
  // refused call.
  std::filesystem::remove(dataFolder / "badpix40004.dat");
  form->CreatePixTable();
  EXPECT_FALSE(std::filesystem::exists(dataFolder / "badpix40004.dat"));
}

// With groups of eight, 4100 is group 512 (0x200), pixel 4. One mask byte is enough, so the words
// are mask 0x10, group low 0x00, group high 0x02 and a zero word, all with the prefix ":r82"
// instead of ":r81".
TEST_F(DeadPixTest, BadPixelFileOfType3UsesGroupsOfEight) {
  Camera("3");
  CamControl::AccessRegisterShadow(0, 8, 0x00F);
  C().SetValue("chkComment", 0);
  BadPixels({4100});
  form->CreatePixTable();
  const auto lines = Lines(TableFile("badpix"));
  ASSERT_EQ(lines.size(), 258u);
  EXPECT_EQ(lines[1], ":r8210:r8200:r8202:r8200");
}

TEST_F(DeadPixTest, UnwritableTableFileIsAMessageAndKeepsTheOldName) {
  Camera("4");
  BadPixels({4100});
  form->CreatePixTable();
  const std::string shown = C().Text("lblFile", 0);
  // The parent folder does not exist either, so opening the file fails with the system's own error
  // text, which the message repeats after the path.
  App().gstrDataPath = (dataFolder / "missing" / "folder").string();
  const std::string path = App().gstrDataPath + "/badpix40004.dat";
  ExpectBox(QString::fromStdString("the table file could not be written: " + path +
                                   " (No such file or directory)"),
            1);
  form->CreatePixTable();
  // The label goes on naming the last file that was really written, and the buttons are usable
  // again after the failure, so the user can retry or leave.
  EXPECT_EQ(C().Text("lblFile", 0), shown);
  EXPECT_TRUE(C()("cmdCreatePixTable").enabled);
  EXPECT_TRUE(C()("cmdExit").enabled);
}

// Reads the camera's table into the correction table and writes it out. The source letter "O"
// stands for the camera's own table here; the upload test passes "l" for a table that was filled
// in by the program.
TEST_F(DeadPixTest, OwnColumnTableReadFromTheCameraAndSavedAsFile) {
  Camera("4");
  std::vector<uint8_t> table(1280);
  // Counting up to 129 takes some bytes past 127, the largest value the file may hold, so the
  // clipping is tested along with the order.
  for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<uint8_t>(i % 130);
  camera->SetColumnTable(table);
  ExpectBox("please create+send+store ADC offset table first!", 1);
  form->cmdSendTable_Click(1);
  App().gudtCorrectionTable.bytes[1280] = 0x17;  // left by an earlier, longer table
  form->cmdReadFPNTab_Click();
  // The test hands the byte count of the read on to the neighbour's field itself; both must say
  // 1280 before the file is built.
  neighbours->frames.columnTableBytes = Readout().processing.correctionByteCount;
  EXPECT_EQ(neighbours->frames.columnTableBytes, 1280);
  EXPECT_EQ(App().gudtCorrectionTable.bytes[1280], 0);  // past the bytes read: nothing of it
  form->CreateColTable("O");
  const std::string file = TableFile("colcorr");
  ASSERT_EQ(file.size(), 1309u);
  // The 27 characters are ":Dcl00", the length 0x500 = 1280 in eight hex digits, the check bytes
  // 11 and 10, a 1 and eight zeros. The check bytes are the XOR of the clipped bytes at even and
  // at odd places. With the CR LF the file has 27 + 1280 + 2 = 1309 bytes.
  EXPECT_EQ(file.substr(0, 27), ":Dcl00000005001110100000000");
  for (size_t i = 0; i < 1280; ++i)
    ASSERT_EQ(static_cast<uint8_t>(file[27 + i]), std::min<uint8_t>(table[i], 127)) << i;
  EXPECT_EQ(file.substr(1307), "\r\n");
  EXPECT_TRUE(PythonHolds("colcorr", "d[:6] == b':Dcl00' and int(d[6:14], 16) == len(d) - 29 and d[-2:] == "
                                     "b'\\r\\n' and max(d[27:-2]) == 127"));
}

// Type 5: the file of the camera's own table announces and carries twice
// the 1280 bytes read (0xA00 entries), those past the bytes read 0; the
// check bytes: c0 = 0x41 (the other even entries 0), c1 = 0x05 ^ 0x7F (200
// at the last odd place read, written as 127).
TEST_F(DeadPixTest, OwnColumnTableOfType5CarriesTwiceTheBytesRead) {
  Camera("5");
  // Two hex digits make a byte, so 2560 digits are 1280 bytes. The digits at 2558 are byte 1279,
  // an odd place, and C8 is the 200 that must be cut to 127.
  std::string hex(2560, '0');
  hex.replace(0, 4, "4105");
  hex.replace(2558, 2, "C8");
  CamControl::HexStringToByteTable(hex, 0);
  ASSERT_EQ(Readout().processing.correctionByteCount, 1280);
  neighbours->frames.columnTableBytes = 1280;
  App().gudtCorrectionTable.bytes[1280] = 0x17;  // left by an earlier, longer table
  C().Press("cmdCreateOwnFPN");
  // Built with a length, because the data is mostly zero bytes and a plain C string would end at
  // the first. Header, data and CR LF make 27 + 2560 + 2 = 2589 bytes, with 2557 zeros beside the
  // three set ones.
  std::string data(2560, '\0');
  data[0] = 0x41;
  data[1] = 0x05;
  data[1279] = 0x7F;
  EXPECT_EQ(TableFile("colcorr"), ":Dcl00"
                                  "00000A00"
                                  "417A"
                                  "1"
                                  "00000000" +
                                      data + "\r\n");
  EXPECT_TRUE(PythonHolds("colcorr", "len(d) == 2589 and d[6:14] == b'00000A00' and d[27:2587].count(0) == 2557"));
}

// Both table files go out through the same download form: index 0 sends the bad-pixel file, index
// 1 the column file. The test follows the bytes on the receiving side, with their arrival times.
TEST_F(DeadPixTest, UploadsGoThroughTheDownloadFormAtItsTypePace) {
  Camera("4");
  CamControl::AccessRegisterShadow(0, 8, 0x00F);
  C().SetValue("chkComment", 0);
  BadPixels({4100, 9000});
  form->CreatePixTable();
  const std::string file = TableFile("badpix");
  // Marks where the upload begins, so bytes from identifying the camera are not taken for part of
  // the file.
  const size_t before = camera->ReceivedBytes().size();
  form->cmdSendTable_Click(0);
  ASSERT_TRUE(download.IsLoaded());
  // 128-byte blocks at least 64 ms apart.
  const auto bytes = camera->ReceivedBytes();
  std::vector<std::pair<int64_t, size_t>> writes;
  std::string sent;
  for (size_t i = before; i < bytes.size() && sent.size() < file.size(); ++i) {
    // Bytes with the same arrival time belong to one write, so a new time starts a new block.
    if (writes.empty() || writes.back().first != bytes[i].first) writes.emplace_back(bytes[i].first, 0);
    ++writes.back().second;
    sent.push_back(static_cast<char>(bytes[i].second));
  }
  EXPECT_EQ(sent, file);
  // The first and the last block are left out: 6672 bytes are 52 blocks of 128 and a rest of 16,
  // which may be shorter.
  for (size_t i = 1; i + 1 < writes.size(); ++i) {
    EXPECT_EQ(writes[i].second, 128u);
    EXPECT_GE(writes[i].first - writes[i - 1].first, 64 * nvi::kNsPerMs);
  }
  // The camera took the file's correction words in order.
  std::vector<uint16_t> words;
  // Three hex digits are taken from each ":r81" word, the 1 included: ":r8110" gives 0x110. Each
  // of the 256 entries has four such words, which makes 1024; the ":r800F" lines do not match.
  for (size_t at = 0; (at = file.find(":r81", at)) != std::string::npos; at += 6)
    words.push_back(static_cast<uint16_t>(std::stoi(file.substr(at + 3, 3), nullptr, 16)));
  ASSERT_EQ(words.size(), 1024u);
  EXPECT_EQ(camera->Settings().correctionWords, words);
  // The download form's own block size and delay are back.
  EXPECT_EQ(download.Model()->PORTIONS_GROESSE, 128);
  EXPECT_EQ(download.Model()->lngCharDelay, 500);
  EXPECT_TRUE(C()("cmdSendTable", 0).enabled);

  // The column file loads the camera's table, its check accepted.
  neighbours->frames.columnTableBytes = 0;
  App().glngCorrectionColumnCount = 1280;
  App().gudtCorrectionTable = {};
  for (int i = 0; i < 1280; ++i) App().gudtCorrectionTable.bytes[static_cast<size_t>(i)] = static_cast<int16_t>(i % 100);
  form->CreateColTable("l");
  const nvi::EmuCameraMark mark = camera->Mark();
  form->cmdSendTable_Click(1);
  // Stays false if no ":Dcl00" step was traced at all, so a missing upload fails the same way as a
  // rejected check.
  bool loaded = false;
  for (const auto& step : camera->Since(mark))
    if (step.command == "Dcl00") loaded = (step.flags & nvi::kTraceBadCheck) == 0;
  EXPECT_TRUE(loaded);
  EXPECT_EQ(camera->Settings().columnTable[99], 99);
}

// Each tick box must send its command at once. Index 1 of chkCorrectDeadPixCam switches by
// ":Dci01" and ":Dci00"; index 0 sets bit 9 (0x200) of the value sent with ":rf" and stores with
// ":pc".
TEST_F(DeadPixTest, CameraSwitchesByTheCamerasTrace) {
  Camera("4");
  nvi::EmuCameraMark mark = camera->Mark();
  // Register 7 of type 4 carries the exchange as its bit 9 "off" (the
  // camera control's register builder): ticked clears it, unticked sets it.
  C().SetValue("chkExchangeColumns", 1);
  auto commands = Commands(mark);
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0].substr(0, 3), ":r7");
  EXPECT_EQ(std::stoi(commands[0].substr(3), nullptr, 16) & 0x200, 0);
  EXPECT_EQ(commands[1], ":pr7");
  EXPECT_EQ(App().gaCamPar(0, CP_enable_exchange_columns), 1);
  mark = camera->Mark();
  C().SetValue("chkExchangeColumns", 0);
  commands = Commands(mark);
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_NE(std::stoi(commands[0].substr(3), nullptr, 16) & 0x200, 0);
  EXPECT_EQ(commands[1], ":pr7");

  mark = camera->Mark();
  C().SetValue("chkCorrectDeadPixCam", 1, 1);
  C().SetValue("chkCorrectDeadPixCam", 1, 0);
  EXPECT_EQ(Commands(mark), (std::vector<std::string>{":Dci01", ":Dci00"}));

  mark = camera->Mark();
  C().SetValue("chkCorrectDeadPixCam", 0, 1);
  commands = Commands(mark);
  ASSERT_GE(commands.size(), 2u);  // the store's answer polls follow
  EXPECT_EQ(commands[0].substr(0, 3), ":rf");
  EXPECT_NE(std::stoi(commands[0].substr(3), nullptr, 16) & 0x200, 0);
  EXPECT_EQ(commands[1], ":pc");

  mark = camera->Mark();
  // While this flag is set (-1 is Basic's True), code may change the boxes to show a state without
  // the change going to the camera. It has to be cleared again, or later clicks would stay without
  // effect.
  Svc().gbolSuppressCorrectionClick = -1;
  C().SetValue("chkCorrectDeadPixCam", 0, 0);
  C().SetValue("chkCorrectDeadPixCam", 1, 1);
  C().SetValue("chkExchangeColumns", 0);
  Svc().gbolSuppressCorrectionClick = 0;
  EXPECT_TRUE(Commands(mark).empty());
}

// Boxes 3 and 4 are the high and low half of the offset byte, so 2 and 5 give 0x25. Box 5 takes
// the whole byte and keeps the low eight bits: 301 becomes 45 (0x2D). Unticking sends and stores
// 0.
TEST_F(DeadPixTest, ShutterLineOffsetByNibblesOrByteGoesOutAtTheNextClick) {
  Camera("5");
  C().SetText("txtbadPixCnt", 3, "2");
  C().LostFocus("txtbadPixCnt", 3);
  C().SetText("txtbadPixCnt", 4, "5");
  C().LostFocus("txtbadPixCnt", 4);
  EXPECT_EQ(Readout().processing.gShutterLineValue, 0x25);
  C().SetText("txtbadPixCnt", 5, "301");
  C().KeyPress("txtbadPixCnt", 5, 13);
  EXPECT_EQ(Readout().processing.gShutterLineValue, 301 & 255);
  nvi::EmuCameraMark mark = camera->Mark();
  C().SetValue("chkCorShuttterLineCamKestra5", 1);
  EXPECT_EQ(Commands(mark), std::vector<std::string>{":r922D"});
  EXPECT_EQ(App().gaCamPar(0, CP_shutterline_correction_offset), 45);
  mark = camera->Mark();
  C().SetValue("chkCorShuttterLineCamKestra5", 0);
  EXPECT_EQ(Commands(mark), std::vector<std::string>{":r9200"});
  EXPECT_EQ(App().gaCamPar(0, CP_shutterline_correction_offset), 0);
  // A transmission of the form refuses the close too.
  Svc().gbolCorrTransmission = true;
  ExpectBox("please wait for end of transmission...", 1);
  // The open transmission keeps the window from closing; the flag is put back so that the form can
  // be taken down.
  EXPECT_FALSE(form->Form_QueryUnload());
  Svc().gbolCorrTransmission = false;
}

// Between the two ":r800F" go the column mask in two bytes (column 9 is bit 1 of the second, 02),
// both deltas, and the start and end in units of 16 pixels: 100 / 16 is 6 with the rest dropped,
// 1264 / 16 is 79 (0x4F).
TEST_F(DeadPixTest, ExchangeParametersSentAndReadBack) {
  Camera("4");
  CamControl::AccessRegisterShadow(0, 8, 0x00F);
  for (int i = 0; i < 16; ++i) C().SetValue("chkColumns", i, i == 9 ? 1 : 0);
  C().SetText("txtDeltaEven", "10");
  C().SetText("txtDeltaOdd", "12");
  C().SetText("txtXStart", "100");
  C().SetText("txtXEnd", "1264");
  nvi::EmuCameraMark mark = camera->Mark();
  form->cmdDetect_Click(2);
  EXPECT_EQ(Joined(mark), ":r800F:r8200:r8202:r820A:r820C:r8206:r824F:r800F");
  // Typed and sent without leaving the box: limited all the same.
  C().SetText("txtDeltaEven", "300");
  mark = camera->Mark();
  form->cmdDetect_Click(2);
  EXPECT_EQ(Joined(mark), ":r800F:r8200:r8202:r82FF:r820C:r8206:r824F:r800F");
  // Leaving a box limits it there.
  C().SetText("txtXEnd", "5000");
  C().LostFocus("txtXEnd");
  EXPECT_EQ(C().Text("txtXEnd"), "1279");

  form->cmdReadExchangeParams_Click();
  // What comes back is the camera's answer, not an echo of the values just sent: columns 0 and 9,
  // deltas 3 and 4. Start and end arrive in units of 16 pixels, so 5 and 6 show as 80 and 96.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(C().Value("chkColumns", i), i == 0 || i == 9 ? 1 : 0) << i;
  EXPECT_EQ(C().Text("txtDeltaEven"), "3");
  EXPECT_EQ(C().Text("txtDeltaOdd"), "4");
  EXPECT_EQ(C().Text("txtXStart"), "80");
  EXPECT_EQ(C().Text("txtXEnd"), "96");
  EXPECT_FALSE(Svc().gbolCorrTransmission);
}

// The two refusals leave the stage at 0. An accepted start locks the exit button and the close
// until the timer has seen the camera's answer; then the file, the tick box, the parameter and the
// settings file change together.
TEST_F(DeadPixTest, DetectionStartGuardsAndTheColumnStorePoll) {
  Camera("4");
  App().gActionState = ACTION_IDLE;
  ExpectBox("Detection only in live mode!", 1);
  form->cmdDetect_Click(1);
  App().gActionState = ACTION_LIVE;
  App().gaCamPar(0, CP_LineLen) = 640;
  ExpectBox("ROI must be the whole sensor size, please adjust in camera setup!", 1);
  form->cmdDetect_Click(1);
  EXPECT_EQ(Readout().gColumnDetectStage, 0);
  App().gaCamPar(0, CP_LineLen) = 1280;

  form->cmdDetect_Click(1);
  EXPECT_EQ(Readout().gColumnDetectStage, 1);
  EXPECT_EQ(Readout().gDetectArmed, -1);
  EXPECT_EQ(C().Text("cmdDetect", 1), "detection ...");
  EXPECT_TRUE(C()("tmrWaitDection").enabled);
  EXPECT_FALSE(C()("cmdExit").enabled);
  ExpectBox("please wait for end of detection...", 1);
  EXPECT_FALSE(form->Form_QueryUnload());
  // The live loop's pass ends in the store step; the timer polls ":Dcs00".
  form->tmrWaitDection_Timer();
  // The test plays the read-out's part and jumps straight to stage 4, so the tick that follows is
  // the first to poll.
  Readout().gColumnDetectStage = 4;
  App().glngCorrectionColumnCount = 1280;
  const nvi::EmuCameraMark mark = camera->Mark();
  form->tmrWaitDection_Timer();
  EXPECT_EQ(Commands(mark), std::vector<std::string>{":Dcs00"});
  EXPECT_EQ(Readout().gColumnDetectStage, 0);
  EXPECT_EQ(Readout().gDetectArmed, 0);
  EXPECT_FALSE(C()("tmrWaitDection").enabled);
  EXPECT_EQ(C().Text("cmdDetect", 1), "create+send+store ADC offset table");
  EXPECT_TRUE(std::filesystem::exists(dataFolder / "colcorr40004.dat"));
  EXPECT_EQ(C().Value("chkCorrectDeadPixCam", 1), 1);
  EXPECT_EQ(App().gaCamPar(0, CP_enable_ADC_offset_table), 1);
  const std::string settings = ReadFile(App().gstrCamFile);
  EXPECT_NE(settings.find("enable ADC offset table=1\r\n"), std::string::npos) << settings.substr(0, 400);
  EXPECT_TRUE(form->Form_QueryUnload());
}

TEST_F(DeadPixTest, SilentCameraEndsTheStoreWaitAfterSixtySecondsWithoutAFile) {
  Camera("4");
  App().gActionState = ACTION_LIVE;
  form->cmdDetect_Click(1);
  form->tmrWaitDection_Timer();
  Readout().gColumnDetectStage = 4;
  nvi::EmuCameraFaults faults;
  faults.silent = true;
  camera->SetFaults(faults);
  // Cleared beforehand, so that the 0 at the end shows that a failed store does not switch the
  // table on.
  App().gaCamPar(0, CP_enable_ADC_offset_table) = 0;
  const nvi::EmuCameraMark mark = camera->Mark();
  int ticks = 0;
  // At 100 ms a tick, 599 ticks are 59.9 s. The tick before stage 4 does not count, and the 600th
  // gives up: it reports, disarms the detection and writes no file.
  for (; ticks < 599; ++ticks) form->tmrWaitDection_Timer();
  EXPECT_EQ(Readout().gColumnDetectStage, 4);  // 59.9 s: still waiting
  const auto polls = Commands(mark);
  EXPECT_EQ(polls.size(), 599u);  // one poll a tick
  EXPECT_EQ(std::count(polls.begin(), polls.end(), ":Dcs00"), 599);
  ExpectBox("no answer from the camera, the ADC offset table was not stored!", 1);
  form->tmrWaitDection_Timer();
  EXPECT_EQ(Readout().gColumnDetectStage, 0);
  EXPECT_EQ(Readout().gDetectArmed, 0);
  EXPECT_FALSE(std::filesystem::exists(dataFolder / "colcorr40004.dat"));
  EXPECT_EQ(App().gaCamPar(0, CP_enable_ADC_offset_table), 0);
  EXPECT_TRUE(form->Form_QueryUnload());
}

// The camera's own correction must be off while bad pixels are searched. The click unticks the box
// and has two frames skipped; the tick at stage 4 ticks it again, which sends bit 9 as ":rf200"
// and stores it with ":pc".
TEST_F(DeadPixTest, BadPixelRunSwitchesTheCameraCorrectionOffAndBack) {
  Camera("3");
  App().gActionState = ACTION_LIVE;
  C().SetValue("chkCorrectDeadPixCam", 0, 1);
  BadPixels({4100});
  form->cmdDetect_Click(0);
  EXPECT_EQ(C().Value("chkCorrectDeadPixCam", 0), 0);
  EXPECT_EQ(Readout().glngSkipFrames, 2);
  EXPECT_EQ(Readout().processing.gPixelDetectStage, 1);
  form->tmrWaitDection_Timer();
  Readout().processing.gPixelDetectStage = 4;
  const nvi::EmuCameraMark mark = camera->Mark();
  form->tmrWaitDection_Timer();
  EXPECT_EQ(C().Value("chkCorrectDeadPixCam", 0), 1);
  const auto commands = Commands(mark);
  ASSERT_GE(commands.size(), 2u);
  EXPECT_EQ(commands[0], ":rf200");
  EXPECT_EQ(commands[1], ":pc");
  EXPECT_TRUE(std::filesystem::exists(dataFolder / "badpix30003.dat"));
  EXPECT_EQ(C().Text("lblBadPixDetected"), "1");
}

// The frame read-out's own hot-pixel pass on the emulated camera's frames:
// a flat picture of type 3 with two hot pixels, read frame by frame from the
// camera's memory into the working copy as the live loop does, the wait
// timer ticking between frames.
TEST_F(DeadPixTest, HotPixelsOfFlatType3FramesFoundByTheDetectionGiveTheirEntries) {
  Camera("3");
  App().gActionState = ACTION_LIVE;
  Cam().glngMaxBadPixels = 256;
  CamControl::AccessRegisterShadow(0, 8, 0x00F);
  C().SetValue("chkComment", 0);
  nvi::EmuPictureKnobs picture;
  picture.flat = true;
  picture.level = 60;
  picture.hotPixels = {4100, 9000};
  camera->SetPicture(picture);
  nvi::EmuRecordingScript script;
  script.ringFrames = 8;
  camera->StartScriptedRecording(script);
  // Lets the script record into the ring before the first frame is read; time on the virtual clock
  // has to be advanced for that.
  clock->Advance(100 * nvi::kNsPerMs);
  C().SetText("txtbadPixCnt", 0, "2");
  C().LostFocus("txtbadPixCnt", 0);
  C().SetText("txtbadPixCnt", 1, "3");
  C().LostFocus("txtbadPixCnt", 1);
  form->cmdDetect_Click(0);
  ASSERT_TRUE(DeadPixState().detectionRunning);
  // The upper two bits of both words are masked off to leave plain addresses: word 0 is where the
  // ring begins, word 3 the distance from one frame to the next.
  const uint32_t base = camera->BaseWord(0) & 0x3FFFFFFFu, units = camera->BaseWord(3) & 0x3FFFFFFFu;
  const int32_t width = Cam().glngLineLen, height = Cam().glngNumLin;
  auto& frames = Readout();
  for (uint32_t k = 0; k < 8 && DeadPixState().detectionRunning; ++k) {
    // Each round replaces the working copy, so the pointer for the processing is taken anew
    // afterwards. One byte holds one pixel, so width times height is the whole frame.
    frames.gaFrameBytes = camera->Bytes(base + k * units, static_cast<uint32_t>(width * height));
    frames.frameBytesCapacity = width * height;
    CamControl::RunPixelProcessing(reinterpret_cast<intptr_t>(frames.gaFrameBytes.data()), width, height);
    form->tmrWaitDection_Timer();
  }
  EXPECT_FALSE(DeadPixState().detectionRunning);
  EXPECT_EQ(C().Text("lblBadPixDetected"), "2");
  const auto lines = Lines(TableFile("badpix"));
  ASSERT_EQ(lines.size(), 258u);
  EXPECT_EQ(lines[1], ":r8210:r8200:r8202:r8200");
  // 9000 is group 1125 (0x465), pixel 0: mask 0x01, then 0x65 and 0x04. It follows group 512 of
  // pixel 4100, and the next entry is already an empty one.
  EXPECT_EQ(lines[2], ":r8201:r8265:r8204:r8200");
  EXPECT_EQ(lines[3], ":r8200:r8200:r8200:r8200");
}

// The limits apply on Enter as well as on leaving a box: 300 is cut to glngMaxBadPixels, and 0 is
// raised to 1.
TEST_F(DeadPixTest, ParameterBoxesAndThePcSwitchesKeptAcrossAReload) {
  Camera("4");
  Cam().glngMaxBadPixels = 256;
  C().SetText("txtbadPixCnt", 0, "300");
  C().KeyPress("txtbadPixCnt", 0, 13);
  EXPECT_EQ(C().Text("txtbadPixCnt", 0), "256");
  C().SetText("txtbadPixCnt", 2, "0");
  C().LostFocus("txtbadPixCnt", 2);
  EXPECT_EQ(C().Text("txtbadPixCnt", 2), "1");
  EXPECT_EQ(Readout().processing.gDetectPercent, 1);
  C().SetText("txtColCorr", 1, "5000");
  C().LostFocus("txtColCorr", 1);
  EXPECT_EQ(C().Text("txtColCorr", 1), "1023");  // 1024 - start line 1
  C().SetValue("chkCorrectDeadPix", 1);
  EXPECT_TRUE(Readout().processing.gCorrectBadPixels);
  form->Form_Unload();
  EXPECT_TRUE(Readout().processing.gCorrectBadPixels);  // in force while closed
  // A new form object starts with fresh controls, so the tick found after loading can only come
  // from the shared read-out state.
  form = std::make_unique<DetectDeadPix>();
  form->Form_Load();
  EXPECT_EQ(C().Value("chkCorrectDeadPix"), 1);
  C().SetValue("chkCorrectDeadPix", 0);
  EXPECT_FALSE(Readout().processing.gCorrectBadPixels);
  EXPECT_EQ(C().Text("txtXStart"), "640");  // 40 x 16
  EXPECT_EQ(C().Text("txtXEnd"), "1264");
}

// ---- the window ----

class DeadPixWindowTest : public DeadPixTest {
 protected:
  // The window is closed while the camera and the shared state still exist; the base class then
  // takes those down.
  void TearDown() override {
    windowForm.Unload();
    DeadPixTest::TearDown();
  }
  DetectDeadPixForm windowForm;
};

TEST_F(DeadPixWindowTest, LayoutsByCameraTypeDrivenByControlNames) {
  for (const char* model : {"3", "4", "5"}) {
    SCOPED_TRACE(model);
    Camera(model);
    // Camera() has built a form without a window; the window brings its own model, so the spare
    // one goes first. From here on C() must not be used, and the controls are reached through
    // windowForm.Model().
    form.reset();
    windowForm.Show(nullptr);
    QWidget* window = windowForm.Widget();
    ASSERT_NE(window, nullptr);
    const bool type3 = std::string(model) == "3";
    const bool type5 = std::string(model) == "5";
    EXPECT_EQ(static_cast<QWidget*>(Find(window, "fraDetect", 0))->isVisible(), type3 || type5);
    EXPECT_EQ(static_cast<QWidget*>(Find(window, "fraDetect", 1))->isVisible(), !type3);
    EXPECT_EQ(static_cast<QWidget*>(Find(window, "fraEnd"))->isVisible(), type5);
    EXPECT_EQ(FindAs<QLineEdit>(window, "txtbadPixCnt", 5)->text(), type5 ? "31" : "6");  // the offset's default
    EXPECT_EQ(FindAs<QLineEdit>(window, "txtbadPixCnt", 6)->text(), "512");
    EXPECT_EQ(window->windowTitle().toStdString(),
              type3 || type5 ? "Detect + Correct Bad Pixels" : "Detect + Correct Pixel Columns");
    if (!type3) {
      ASSERT_TRUE(Press(window, "cmdReadExchangeParams"));
      EXPECT_EQ(Text(window, "txtDeltaEven"), "3");
      // The main window's picture clicks tick and untick the column boxes.
      ServiceTools& tools = service;
      ASSERT_TRUE(tools.DetectDeadPixLoaded());
      tools.SetDeadPixColumnChecked(5, 1);
      EXPECT_EQ(windowForm.Model()->Controls().Value("chkColumns", 5), 1);
      tools.SetDeadPixColumnChecked(0, 0);
      EXPECT_EQ(windowForm.Model()->Controls().Value("chkColumns", 0), 0);
    }
    Screenshot(window, QString("frmDetectDeadPix-type") + model);
    ASSERT_TRUE(Press(window, "cmdExit"));
    // The press on Exit may close the window later from the event loop, so the test waits for it
    // before it looks at the loaded flags. Disconnecting then frees the way for the next camera
    // type.
    EXPECT_TRUE(WaitUntil([&] { return !windowForm.IsLoaded(); }));
    EXPECT_EQ(Svc().gbolDetectDeadPixLoaded, 0);
    EXPECT_FALSE(static_cast<ServiceTools&>(service).DetectDeadPixLoaded());
    Disconnect();
  }
}

}  // namespace
