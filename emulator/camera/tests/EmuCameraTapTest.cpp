// The serial mirror's taps and the frame grabber's serial function.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <string>

#include "CameraHarness.h"
#include "EmuCameraMirror.h"
#include "EmuCameraSerComm.h"

namespace {

// What arrives on a tap's slave within a second.
std::string ReadTap(int fd, size_t count) {
  // The second of waiting starts anew for each chunk. On a timeout or an error the caller gets
  // what came so far, and its comparison shows what is missing. A read may also bring more than
  // count bytes; these are kept, so surplus output shows as well.
  std::string out;
  while (out.size() < count) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 1000) <= 0) break;
    char b[64];
    const ssize_t n = ::read(fd, b, sizeof b);
    if (n <= 0) break;
    out.append(b, static_cast<size_t>(n));
  }
  return out;
}

TEST(EmuCameraTaps, CommandAndAnswerBytesGoOutOnTheirTaps) {
  CameraHarness h("2");
  nvi::EmuCameraMirror mirror(h.camera);
  ASSERT_TRUE(mirror.Start());
  // O_NOCTTY keeps the terminal from becoming the controlling one of the test process.
  const int command = ::open(mirror.TapPath(nvi::EmuCameraMirror::COMMAND_TAP).c_str(), O_RDWR | O_NOCTTY);
  const int answer = ::open(mirror.TapPath(nvi::EmuCameraMirror::ANSWER_TAP).c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(command, 0);
  ASSERT_GE(answer, 0);

  uint8_t text[] = {':', 'v'};
  uint32_t count = 2;
  ASSERT_EQ(mirror.Write(text, count, 200), 0);
  EXPECT_EQ(ReadTap(command, 2), ":v");
  // The answer is on its tap as soon as the camera puts it on the line.
  EXPECT_EQ(ReadTap(answer, 34), h.camera->Row().version);
  uint8_t reply[40] = {};
  // The count goes in as the number wanted, here the length of the version text, and is used below
  // as the number received.
  count = 34;
  ASSERT_EQ(mirror.Read(reply, count, 500), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(reply), count), h.camera->Row().version);

  // Only the copy on the tap changes: the command tap shows "?v", yet the camera still answers as
  // to ":v".
  mirror.AlterNextByte(nvi::EmuCameraMirror::COMMAND_TAP, '?');
  mirror.AlterNextByte(nvi::EmuCameraMirror::ANSWER_TAP, '#');
  count = 2;
  mirror.Write(text, count, 200);
  EXPECT_EQ(ReadTap(command, 2), "?v");
  EXPECT_EQ(ReadTap(answer, 34), "#" + h.camera->Row().version.substr(1));
  ::close(command);
  ::close(answer);
}

TEST(EmuCameraSerComm, StatusReadAndWriteOfTheGrabbersSerialFunction) {
  CameraHarness h("2");
  // Function is called without an object, so serComm has to be created first and stay alive to
  // give it the camera.
  nvi::EmuCameraSerComm serComm(h.camera);
  EXPECT_EQ(nvi::EmuCameraSerComm::Function(0, 0), 0);
  EXPECT_EQ(nvi::EmuCameraSerComm::Function(3, 0), 0);
  // With no byte waiting, a read gives -1.
  EXPECT_EQ(nvi::EmuCameraSerComm::Function(1, 0), -1);
  nvi::EmuCameraSerComm::Function(2, ':');
  nvi::EmuCameraSerComm::Function(2, 'v');
  std::string reply;
  // Steps the clock to each moment at which a byte is due and takes that byte, so the reply ends
  // when nothing more is due and needs no fixed length.
  while (std::optional<int64_t> due = h.camera->NextDue()) {
    h.clock->AdvanceTo(*due);
    // Bit 0 of the status tells that a byte is waiting; it was 0 before the command.
    ASSERT_EQ(nvi::EmuCameraSerComm::Function(3, 0) & 1, 1);
    reply.push_back(static_cast<char>(nvi::EmuCameraSerComm::Function(1, 0)));
  }
  EXPECT_EQ(reply, h.camera->Row().version);
  EXPECT_EQ(serComm.Operations().front(), 0);
  EXPECT_EQ(nvi::EmuCameraSerComm::Function(9, 0), -1);
}

}  // namespace
