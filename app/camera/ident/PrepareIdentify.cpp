/*
 * Asks the camera for its ":z1" status once per configured MAC address and reports whether the
 * answer is nine characters ending in 0x06.
 */
#include "CamState.h"
#include "channel/SerialTransport.h"
#include "commands/MemoryCommands.h"
#include "ident/CameraHelpers.h"
#include "ini/IniFile.h"
#include "vb/VbNumbers.h"

namespace CamControl {

int16_t PrepareIdentify(int32_t mode) {
  if (mode != 0) return vb::VB_FALSE;
  auto& cam = Cam();
  const std::string mac = IniFile::ReadCameraMAC();
  if (mac == cam.block.strPreparedCameraMac) return vb::VB_FALSE;
  // Stored before the exchange, so a failed answer is not asked for again with the same address.
  cam.block.strPreparedCameraMac = mac;
  SendString(cam.gCommandPort, BuildMemoryCommand(MEMCMD_STATUS_Z1, 0, 0, ""), 0);
  int32_t count = 9;
  int32_t resultCode = 0;
  const std::string answer = ReadSerial(cam.gCommandPort, READ_COUNT, count, resultCode, 0);
  return vb::ToVbBool(answer.size() == 9 && answer[8] == '\x06');
}

}  // namespace CamControl
