/*
 * Asks the camera over the serial port who it is: the version texts for request 302, the name and
 * white-balance block for request 304. Both branches try up to three times, leave the outcome in
 * call.status and pass what they read to a parser working on the shared CamVers. The version comes
 * before the shutter-line offset, because the type and firmware found decide whether that offset
 * is asked for.
 */
#include "AppState.h"
#include "CamState.h"
#include "channel/SerialTransport.h"
#include "commands/ReplyParsing.h"
#include "forms/MessageBox.h"
#include "ident/CameraHelpers.h"
#include "ident/Identification.h"
#include "ident/NameBlock.h"
#include "log/LogEntry.h"
#include "neighbours/MainWindow.h"
#include "neighbours/Neighbours.h"
#include "requests/RequestCall.h"
#include "texts/Formatting.h"
#include "vb/VbNumbers.h"
#include "vb/VbText.h"

namespace CamControl {

namespace {

void LogAndShow(const std::string& text) {
  KGRAB::WriteLogEntry(text, -1, 0, App().gstrLogFile, 0);
  KGRAB::ShowMsgBox(text, KGRAB::vbCritical, "");
}

// One read of up to `count` characters; `ok` tells whether it reported no
// transport error.
std::string Read(const RequestCall& call, int32_t count, bool& ok) {
  int32_t code = 0;
  std::string answer = ReadSerial(call.port, READ_COUNT, count, code, call.request);
  ok = code == 0;
  return answer;
}

// One try of reading the version texts: ":AN" (its answer dropped), ":v",
// seven characters, then the long form up to the silence and ":V", or the
// old form's 27 characters more and ":V" after two trailing blanks.
bool ReadVersionTexts(const RequestCall& call, std::string& version, std::string& extended) {
  auto& cam = Cam();
  bool ok = true;
  PrepareIdentify(0);
  SendString(cam.gCommandPort, ":AN", call.request);
  // Read only to take the answer out of the input before ":v" goes out; the next read overwrites
  // ok.
  Read(call, 34, ok);
  SendString(call.port, ":v", call.request);
  version = Read(call, 7, ok);
  if (version.size() != 7 || !ok) {
    version.clear();
    return false;
  }
  bool askExtended = false;
  // A '-' as seventh character marks the long form, read one character at a time because its
  // length is not known beforehand. The empty read that ends it reports into `more`, so this
  // normal end does not fail the try.
  if (version[6] == '-') {
    for (;;) {
      bool more = true;
      const std::string next = Read(call, 1, more);
      if (next.empty() || !more) break;
      version += next;
    }
    askExtended = true;
  } else {
    const std::string rest = Read(call, 27, ok);
    version += rest;
    askExtended = rest.size() >= 2 && rest.compare(rest.size() - 2, 2, "  ") == 0;
  }
  if (askExtended) {
    SendString(call.port, ":V", call.request);
    extended = Read(call, 16, ok);
  }
  return !version.empty() && ok;
}

// The shutter-line offset of type 3 (firmware 0.72 on) and type 5: ":L",
// two characters, three tries.
void ReadShutterLineOffset(RequestCall& call) {
  auto& app = App();
  std::string answer;
  for (int attempt = 0; attempt < 3; ++attempt) {
    SendString(call.port, ":L", call.request);
    bool ok = true;
    answer = Read(call, 2, ok);
    if (answer.size() == 2 && ok) {
      app.gaCamPar(call.set, CP_shutterline_correction_offset) = HexToLong(answer, 1, 2);
      return;
    }
  }
  call.status = -1;
  LogAndShow("Error reading the camera's shutterline correction setting: >" + answer + "<");
}

// Shows the bytes in hex and again as characters: 0x41 0x42 gives "41 42  ==> AB". Both the count
// and the vector's size bound the loop, so a count beyond the buffer reads nothing outside it.
std::string Dump(const std::vector<uint8_t>& bytes, int16_t count) {
  std::string hex, chars;
  for (int16_t i = 0; i < count && static_cast<size_t>(i) < bytes.size(); ++i) {
    hex += KGRAB::FormatHexPadded2(bytes[static_cast<size_t>(i)], 2) + " ";
    chars.push_back(static_cast<char>(bytes[static_cast<size_t>(i)]));
  }
  return hex + " ==> " + chars;
}

}  // namespace

void RunIdentifyCamera(RequestCall& call) {
  auto& cam = Cam();
  auto& app = App();
  // Until this is set again, RemoteCamera refuses every request but the working-set read and the
  // identification.
  cam.CamVers.bolIdentified = vb::VB_FALSE;
  std::string version, extended;
  bool read = false;
  for (int attempt = 0; attempt < 3 && !read; ++attempt) {
    extended.clear();
    read = ReadVersionTexts(call, version, extended);
  }
  if (!read) {
    version.clear();
    call.status = -1;
    // With an override text the failed read is not final: the override becomes the version, and
    // its identification status replaces the -1.
    if (app.gstrIdentOverride.empty()) {
      LogAndShow("Error reading the camera's version string: : >" + version + "<");
      return;
    }
  }
  if (!app.gstrIdentOverride.empty()) version = app.gstrIdentOverride;
  call.status = IdentifyCamera(version, extended, cam.CamVers, 0);
  Main().ShowMIFAddress();

  // Cleared first, so that a type without the setting, or a failed read, does not keep an earlier
  // camera's offset.
  app.gaCamPar(call.set, CP_shutterline_correction_offset) = 0;
  const int32_t type = cam.CamVers.CameraType;
  if ((type == CAMTYPE_KESTRA3 && cam.CamVers.dblVersion2 >= 0.72) || type == CAMTYPE_KESTRA5)
    ReadShutterLineOffset(call);
}

void RunReadName(RequestCall& call) {
  auto& cam = Cam();
  std::vector<uint8_t> bytes;
  int16_t received = 0;
  bool answered = false;
  for (int attempt = 0; attempt < 3 && !answered; ++attempt) {
    int32_t count = NAME_BLOCK_BYTES, code = 0;
    // Takes leftover input away before ":N", so that it does not end up at the front of the name
    // answer.
    ReadSerial(call.port, READ_COUNT, count, code, call.request);
    SendString(call.port, ":N", call.request);
    code = 0;
    received = ReadSerialByteArray(bytes, READ_COUNT, NAME_BLOCK_BYTES, code, call.request);
    answered = received > 0 && code == 0;
  }
  const std::string dump = Dump(bytes, received);
  if (!answered) {
    call.status = -1;
    LogAndShow("Error reading the camera's name string: : >" + dump + "<");
    return;
  }
  call.status = ParseNameAndWhiteBalance(bytes, received, cam.CamVers);
  std::string line = "whitebalance values: ";
  // Logged even when the parser refused the block; bytes missing from a short answer show as 0.
  for (size_t i = 40; i < 48; ++i) line += vb::Hex16(i < bytes.size() ? bytes[i] : 0) + " ";
  const auto& camera = cam.CamVers.gaFrameSourceParams[0];
  line += "=> red = " + vb::Str(camera.redFactor) + ", green = " + vb::Str(camera.greenFactor) +
          ", blue = " + vb::Str(camera.blueFactor);
  KGRAB::WriteLogEntry(line, -1, 0, App().gstrLogFile, 0);
  if (call.status != 0) {
    KGRAB::WriteLogEntry("Wrong camera name string: " + dump, -1, 0, App().gstrLogFile, 0);
    // Keeps RemoteCamera from showing its general box; this failure goes to the log alone.
    call.failureReported = true;
  }
}

}  // namespace CamControl
