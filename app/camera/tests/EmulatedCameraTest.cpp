// The command channel against the emulated camera: transport 3 through
// SerBridge and the test serial library libclseremu.so, the serial mirror on
// its two taps, transport 4 through the camera's frame-grabber serial
// function, and the identification of every emulated model.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <memory>

#include "AppState.h"
#include "CamState.h"
#include "EmuCameraClBackend.h"
#include "EmuCameraMirror.h"
#include "EmuCameraModel.h"
#include "EmuCameraSerComm.h"
#include "Environment.h"
#include "HostSerialPort.h"
#include "channel/CameraLinkLibrary.h"
#include "channel/SerialTransport.h"
#include "flat/FlatApis.h"
#include "ident/CameraHelpers.h"
#include "ident/Identification.h"
#include "ini/IniFile.h"
#include "log/LogFlags.h"
#include "state/ImageGeometry.h"
#include "testing/EmulatedCameraFixture.h"
#include "testing/VirtualWaitService.h"

using namespace CamControl;

namespace {

// Sends commands through the real channel code to an emulated camera and checks reply, result
// code, log and the camera's own trace. Connect from the base fixture picks the model, SendString
// writes a command and Read fetches the reply, so a reply must be read before the next exchange is
// judged. Faults set on the camera stay in force until SetFaults replaces them. Tests that
// redirect global hooks, such as wait service, device paths or library functions, put them back at
// their end.
class EmulatedCamera : public EmulatedCameraFixture {};

TEST_F(EmulatedCamera, AVersionRoundTripsThroughSerBridge) {
  Connect("2");
  EXPECT_EQ(SendString(PORT_CAMERA_LINK, ":v", 302), 0);
  // The 9 is a marker: a 0 afterwards must have been written by the read.
  int32_t code = 9, received = 0;
  EXPECT_EQ(Read(34, code, &received), "V123453000-B1.21-V1.89-F2.70--1.78");
  EXPECT_EQ(code, 0);
  EXPECT_EQ(received, 34);
  ASSERT_FALSE(camera->Trace().empty());
  EXPECT_EQ(camera->Trace().back().command, "v");
}

// Shows how the three failures differ for a caller. A short reply still has code 0, so only the
// received count reveals it; silence gives -1; a library error is handed through with its own
// number.
TEST_F(EmulatedCamera, AShortReplySilenceAndALibraryFailure) {
  Connect("2");
  nvi::EmuCameraFaults faults;
  faults.replies.push_back({nvi::EmuReplyFault::SHORT, "z1", 3, "", -1});
  camera->SetFaults(faults);
  SendString(PORT_CAMERA_LINK, ":z1", 220);
  int32_t code = 9, received = 0;
  const int64_t start = clock->Now();
  EXPECT_EQ(Read(8, code, &received).size(), 3u);
  EXPECT_EQ(received, 3);
  EXPECT_EQ(code, 0);
  // The time is taken from the emulated clock, so the wait of at least 500 ms is checked on that
  // clock.
  EXPECT_GE(clock->Now() - start, 500 * nvi::kNsPerMs);  // the fourth byte was waited for

  // Starts from an empty fault set, or the shortened z1 reply would stay active beside the
  // silence.
  faults = {};
  faults.silent = true;
  camera->SetFaults(faults);
  SendString(PORT_CAMERA_LINK, ":z1", 220);
  EXPECT_EQ(Read(8, code, &received), "");
  EXPECT_EQ(received, 0);
  EXPECT_EQ(code, -1);

  faults = {};
  faults.libraryReadResult = -5;
  camera->SetFaults(faults);
  SendString(PORT_CAMERA_LINK, ":z1", 220);
  EXPECT_EQ(Read(8, code, &received), "");
  EXPECT_EQ(code, -5);
  EXPECT_EQ(received, 0);
}

// The same command is sent twice, so only the echo makes the difference. The log reports 5
// characters, the full length of the command: the contents are compared, not just the count.
TEST_F(EmulatedCamera, AWrongEchoFailsTheSend) {
  Connect("5");
  App().gaServiceMenuState[15] = -1;
  nvi::EmuCameraFaults faults;
  faults.echo = nvi::EmuCameraFaults::Echo::VERBATIM;
  camera->SetFaults(faults);
  EXPECT_EQ(SendString(PORT_CAMERA_LINK, ":a50C", 305), 0);
  faults.echo = nvi::EmuCameraFaults::Echo::WRONG_BYTE;
  camera->SetFaults(faults);
  EXPECT_EQ(SendString(PORT_CAMERA_LINK, ":a50C", 305), -1);
  EXPECT_TRUE(Logged("an KESTRA gesendet>:a50C< angekommen 5 chars: >"));
  EXPECT_EQ(Cam().gLastSerialError, -1);
}

TEST_F(EmulatedCamera, TheSerialMirrorComparesBothTapsWithTheLine) {
  Connect(*nvi::EmuCameraModel::Find("2"), true);
  qv::platform::HostSerialPort::SetDevicePath(1, mirror->TapPath(nvi::EmuCameraMirror::COMMAND_TAP));
  qv::platform::HostSerialPort::SetDevicePath(2, mirror->TapPath(nvi::EmuCameraMirror::ANSWER_TAP));
  App().gLogFlags = LOG_CAMERA | FLAG_SERIAL_MIRROR;
  SteadyWaitService steady;  // the taps are real lines
  // The service is a local object installed by pointer, so it must be taken out again before the
  // test returns. The checks in between are EXPECTs, which do not leave the test early and skip
  // that.
  InstallWaitService(&steady);

  EXPECT_EQ(SendString(PORT_CAMERA_LINK, ":v", 302), 0);  // opens both taps
  EXPECT_EQ(Cam().block.bolMirrorPortsOpen, -1);
  EXPECT_TRUE(neighbours->main.CommandComm().PortOpen());
  EXPECT_TRUE(neighbours->main.MirrorComm().PortOpen());
  int32_t code = 0;
  EXPECT_EQ(Read(34, code).size(), 34u);
  EXPECT_FALSE(Logged("von qk755x empfangen giga"));

  // Only the copy on the tap is changed. A mismatch on the command side makes the send itself fail
  // with -1.
  mirror->AlterNextByte(nvi::EmuCameraMirror::COMMAND_TAP, '?');
  EXPECT_EQ(SendString(PORT_CAMERA_LINK, ":v", 302), -1);
  EXPECT_TRUE(Logged("an qk755x gesendet: :v angekommen: ?v"));
  // The result is ignored: this takes the pending reply off the line so that it cannot mix with
  // the next one.
  Read(34, code);

  // A mismatch on the answer side is only logged. The send returns 0 and the text read comes from
  // the line, with its V intact, while the log shows # from the tap.
  mirror->AlterNextByte(nvi::EmuCameraMirror::ANSWER_TAP, '#');
  EXPECT_EQ(SendString(PORT_CAMERA_LINK, ":v", 302), 0);
  EXPECT_EQ(Read(34, code), "V123453000-B1.21-V1.89-F2.70--1.78");
  EXPECT_TRUE(Logged("von qk755x empfangen giga: V123453000-B1.21-V1.89-F2.70--1.78 com2: #123453000-B1.21"));

  InstallWaitService(nullptr);
  neighbours->main.CommandComm().SetPortOpen(false);
  neighbours->main.MirrorComm().SetPortOpen(false);
  // The device paths are set on the class, not on a port object, so they would otherwise last into
  // later tests.
  qv::platform::HostSerialPort::SetDevicePath(1, "");
  qv::platform::HostSerialPort::SetDevicePath(2, "");
}

TEST_F(EmulatedCamera, TheFrameGrabberPortReadsTheVersionThroughItsSerialFunction) {
  clock = std::make_shared<nvi::EmuCameraClock>();
  camera = std::make_shared<nvi::EmuCamera>(*nvi::EmuCameraModel::Find("4"), clock);
  nvi::EmuCameraSerComm serComm(camera);
  // The override has to be in place before the port is opened, because opening and reading go
  // through this function.
  FlatApis::OverrideForTest("kgrabd32", "kgrab_SerComm", reinterpret_cast<void*>(&nvi::EmuCameraSerComm::Function));
  VirtualWaitService waits;
  // Couples the two clocks: virtual waiting in milliseconds moves the camera's nanosecond clock
  // along, so that time passes for the camera while the reader waits.
  waits.OnClockMoved([this](int64_t nowMs) { clock->AdvanceTo(nowMs * nvi::kNsPerMs); });
  EXPECT_EQ(OpenSerialPort(PORT_FRAME_GRABBER), 0);
  camera->Receive(":v");  // the writes of port 4 go through the Camera Link functions
  int32_t count = 34, code = 9;
  EXPECT_EQ(ReadSerial(PORT_FRAME_GRABBER, READ_COUNT, count, code, 302), camera->Row().version);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(serComm.Operations().front(), 0);
  // Lifted before serComm goes out of scope, so no later call reaches the emulation through it.
  FlatApis::OverrideForTest("kgrabd32", "kgrab_SerComm", nullptr);
}

// The MAC address in the ini file decides whether a camera is new. The second call returns 0
// although the camera would now acknowledge, because the address is unchanged; a new address makes
// it ask again and return -1. Three calls therefore leave two z1 commands in the trace.
TEST_F(EmulatedCamera, PrepareIdentifyAsksEachNewCameraOnceAndWantsTheAcknowledge) {
  Connect("7500");
  IniFile::WriteCameraMAC("00-50-C2-00-00-01");
  EXPECT_EQ(PrepareIdentify(0), 0);  // 8 hex digits, no acknowledge
  nvi::EmuCameraFaults faults;
  faults.z1Ack = true;
  camera->SetFaults(faults);
  EXPECT_EQ(PrepareIdentify(0), 0);  // the same camera: nothing is sent
  IniFile::WriteCameraMAC("00-50-C2-00-00-02");
  EXPECT_EQ(PrepareIdentify(0), -1);
  int sent = 0;
  for (const auto& entry : camera->Trace()) sent += entry.command == "z1" ? 1 : 0;
  EXPECT_EQ(sent, 2);
}

// Identification of every model from the texts read (kModelIdentities).
TEST_F(EmulatedCamera, EveryModelIdentifiesOverTheCameraLinkChannel) {
  for (const auto& c : kModelIdentities) {
    SCOPED_TRACE(c.model);
    Disconnect();
    // Clears what the previous model left behind. The two permissions must be set after it, since
    // the reset would wipe them.
    ResetCamState();
    Cam().CamVers.bolMultiSequenceAllowed = -1;
    Cam().CamVers.bolGlintraAllowed = -1;
    Connect(c.model);
    std::string version, extended;
    ReadVersionTexts(version, extended);
    // Comparing the raw texts first separates a fault in the channel from one in the
    // identification that uses them.
    EXPECT_EQ(version, camera->Row().version);
    EXPECT_EQ(extended, camera->Row().extended);
    IdentifyCamera(version, extended, Cam().CamVers, 0);
    const auto& vers = Cam().CamVers;
    EXPECT_EQ(vers.CameraType, c.type);
    EXPECT_EQ(vers.lngSubKind, c.subKind);
    EXPECT_EQ(vers.strCameraTypeName, c.typeName);
    EXPECT_EQ(Cam().gstrCameraTitle, c.title);
    EXPECT_EQ(vers.strSerialNumber, c.serial);
    EXPECT_EQ(vers.bolIdentified, -1);
    EXPECT_EQ(AccessImageWidth(GEOMETRY_PIXELS, 0), c.width);
    EXPECT_EQ(AccessImageHeight(GEOMETRY_PIXELS, 0), c.height);
    EXPECT_EQ(App().glngClockBase, c.clockBase);
    EXPECT_EQ(vers.lngMemorySize, c.memorySize);
    EXPECT_EQ(vers.lngMemoryConfig, c.memoryConfig);
  }
}

}  // namespace
