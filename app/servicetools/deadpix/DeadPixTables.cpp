// The dead-pixel form's correction table files (the bad-pixel table and the
// column table), reading the camera's column table and uploading a file
// through the download form.

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "AppState.h"
#include "CamState.h"
#include "DetectDeadPix.h"
#include "ServiceState.h"
#include "WriteFileToCameraView.h"
#include "defaults/RegisterTables.h"
#include "forms/FormRegistry.h"
#include "forms/MessageBox.h"
#include "forms/PlaceForm.h"
#include "frames/FrameRanges.h"
#include "memory/MemoryRequest.h"
#include "processing/FrameProcessing.h"
#include "readout/FramesState.h"
#include "registers/CorrectionCommands.h"
#include "requests/CameraRequest.h"
#include "state/ImageGeometry.h"
#include "texts/Formatting.h"
#include "vb/VbFormat.h"
#include "vb/VbText.h"

namespace {

// The bad-pixel table has this many entries in the file, however many are in use.
constexpr int kGroups = 256;

// Two hex digits of the lowest byte; higher bits are dropped, so callers shift a larger value down
// byte by byte. 300 gives 2C, and 300 >> 8 gives 01.
std::string Hex2(int32_t value) { return KGRAB::FormatHexPadded(static_cast<int16_t>(value & 255), 2); }

std::string TablePath(const char* stem) {
  std::string folder = App().gstrDataPath;
  // A separator is added where the folder has none at its end; an empty folder stays empty, which
  // leaves a relative path.
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += "/";
  return folder + stem + Cam().CamVers.strSerialNumber + ".dat";
}

// The pixel group width of the correction table: the camera type's, 8 on
// type 3 where that is above 10.
int32_t GroupWidth() {
  int32_t g = Cam().glngCorrectionColumnUnit;
  if (Cam().CamVers.CameraType == 3 && g > 10) g = 8;
  return g > 0 ? g : 1;
}

}  // namespace

bool DetectDeadPix::WriteTableFile(int index, const std::string& content, const std::string& title) {
  const std::string path = TablePath(index == 0 ? "badpix" : "colcorr");
  // Binary, so that the line ends written as carriage return and line feed reach the file
  // unchanged.
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (file) file.write(content.data(), static_cast<std::streamsize>(content.size()));
  // Closing writes out what is still buffered and can fail itself, so success is judged after it.
  if (file) file.close();
  if (!file) {
    // The file keeps its old name on the form; the operator sees why.
    KGRAB::ShowMsgBox("the table file could not be written: " + path + " (" + std::strerror(errno) + ")",
                      KGRAB::vbExclamation, title);
    return false;
  }
  // The path is recorded after a complete write, because cmdSendTable_Click uploads whatever path
  // stands here.
  DeadPixState().tableFiles[static_cast<size_t>(index)] = path;
  m_c.SetCaption("lblFile", index, formsplit(path));
  m_c.SetVisible("lblFile", index, true);
  return true;
}

// Collects the bad pixels into groups with one bit per pixel, sorts the groups by number and
// writes one line for each table entry between two equal prefix lines.
void DetectDeadPix::CreatePixTable() {
  RunningScope running(m_running);
  const std::string title = m_c("cmdCreatePixTable").caption;
  const auto& p = Readout().processing;
  if (p.gPixelDetectStage != 0) {
    KGRAB::ShowMsgBox("please wait for end of detection!", KGRAB::vbExclamation, title);
    return;
  }
  const std::string oldCaption = m_c("lblFile", 0).caption;
  m_c.SetCaption("lblFile", 0, "");
  endisableCmds(false);
  std::array<int32_t, kGroups + 1> groups{}, masks{};
  std::array<int16_t, kGroups + 1> order;
  // Entries without a group point to slot 255, which stays zero as long as such entries exist, so
  // they are written with mask 0 and group 0.
  order.fill(255);
  const int32_t g = GroupWidth();
  int used = 0;
  const int32_t count = std::min<int32_t>(p.gBadPixelCount, static_cast<int32_t>(p.gBadPixelList.size()));
  for (int32_t k = 0; k < count; ++k) {
    const int32_t position = p.gBadPixelList[static_cast<size_t>(k)];
    // With a group width of 16, position 100 falls into group 6 as bit 4 and position 103 into the
    // same group as bit 7, giving the mask 16 + 128 = 144.
    const int32_t group = position / g;
    int slot = -1;
    for (int s = 0; s < used; ++s) {
      if (groups[static_cast<size_t>(s)] == group) {
        slot = s;
        break;
      }
    }
    if (slot < 0) {
      // Goes on instead of ending the loop: later pixels may still belong to a group that already
      // has its slot.
      if (used >= kGroups) continue;  // the first 256 groups are written
      slot = used++;
      if (groups[static_cast<size_t>(slot)] != 0)
        KGRAB::ShowMsgBox("wrong table entry used", KGRAB::vbExclamation, title);
    }
    groups[static_cast<size_t>(slot)] = group;
    masks[static_cast<size_t>(slot)] |= 1 << (position % g);
  }
  // The slots in ascending group number.
  std::vector<int16_t> sorted;
  // An insertion sort of slot numbers; groups and masks stay where they are. Groups 40, 6 and 12
  // in slots 0 to 2 give the order 1, 2, 0.
  for (int s = 0; s < used; ++s) {
    auto at = sorted.begin();
    while (at != sorted.end() && groups[static_cast<size_t>(*at)] < groups[static_cast<size_t>(s)]) ++at;
    sorted.insert(at, static_cast<int16_t>(s));
  }
  std::copy(sorted.begin(), sorted.end(), order.begin());

  const bool type3 = Cam().CamVers.CameraType == 3;
  const std::string element = type3 ? ":r82" : ":r81";
  const int16_t shadow = CamControl::AccessRegisterShadow(1, 8, 0);
  const std::string prefix = ":r80" + Hex2(shadow);
  const bool comments = m_c.Value("chkComment") != 0;
  const int32_t width = CamControl::AccessImageWidth(CamControl::GEOMETRY_MAXIMUM, 0);
  std::string content = prefix + "\r\n";
  for (int i = 0; i < kGroups; ++i) {
    const int slot = order[static_cast<size_t>(i)];
    const int32_t group = groups[static_cast<size_t>(slot)];
    const int32_t mask = masks[static_cast<size_t>(slot)];
    std::string line;
    // Each entry is four bytes, low byte first. Type 3 has one mask byte and three group bytes,
    // the others two of each: mask 144 and group 300 become 90, 00, 2C, 01.
    if (type3) {
      line = element + Hex2(mask) + element + Hex2(group) + element + Hex2(group >> 8) + element + Hex2(group >> 16);
    } else {
      line = element + Hex2(mask) + element + Hex2(mask >> 8) + element + Hex2(group) + element + Hex2(group >> 8);
    }
    if (comments) {
      // The pixel position of the group: at width 1280 and group width 16 a row has 80 groups, so
      // group 90 starts at X = 1440 % 1280 = 160 in row 90 / 80 = 1.
      const int32_t x = width > 0 ? (group * g) % width : 0;
      const int32_t perRow = width / g;
      const int32_t y = perRow > 0 ? group / perRow : 0;
      line += "  " + vb::Format(i, "000") + ",  X=" + vb::Format(x, "000") + ", Y=" + vb::Format(y, "000") +
              ", PixelNr.";
      for (int b = 0; b < 16; ++b)
        if ((mask >> b) & 1) line += " " + std::to_string(b);
    }
    content += line + "\r\n";
  }
  content += prefix + "\r\n";
  // The file name was blanked at the start; if the write fails, the old one returns.
  if (!WriteTableFile(0, content, title)) m_c.SetCaption("lblFile", 0, oldCaption);
  endisableCmds(true);
  Changed();
}

// The file gets a line end that the returned text lacks, and the text is returned even if the file
// could not be written. The command also selects the button whose caption heads an error message.
std::string DetectDeadPix::CreateColTable(const std::string& strCommand) {
  RunningScope running(m_running);
  const std::string content = CamControl::BuildColumnCorrectionCommand(strCommand);
  const std::string title = m_c(strCommand == "O" ? "cmdCreateOwnFPN" : "cmdCreateColumnTable").caption;
  WriteTableFile(1, content + "\r\n", title);
  Changed();
  return content;
}

void DetectDeadPix::cmdReadFPNTab_Click() {
  RunningScope running(m_running);
  std::string text = " ";
  int32_t value1 = 0, value2 = 0;
  CamControl::DoMemoryRequest(KGRAB::GetCamParSetBase(), Cam().gCommandPort, REQ_READ_COLUMN_TABLE, value1, value2,
                              text);
  CamControl::HexStringToByteTable(text, 0);
  // Entries past those read hold nothing of an earlier read (the file of
  // type 5 carries twice the bytes read).
  auto& table = App().gudtCorrectionTable.bytes;
  // Clears the low byte of the remaining entries and leaves the high byte: 0x1234 becomes 0x1200.
  // A negative count is taken as 0, which clears from the first entry.
  for (size_t i = static_cast<size_t>(std::max(Readout().processing.correctionByteCount, 0)); i < table.size(); ++i)
    table[i] = static_cast<int16_t>(table[i] & ~0xFF);
}

void DetectDeadPix::cmdSendTable_Click(int index) {
  RunningScope running(m_running);
  DeadPixFormState& state = DeadPixState();
  // Stops a second click that arrives while an upload is under way.
  if (state.sending) return;
  const std::string& path = state.tableFiles[static_cast<size_t>(index)];
  if (path.empty()) {
    const std::string caption = m_c("cmdDetect", index).caption;
    KGRAB::ShowMsgBox("please " + caption + " first!", KGRAB::vbExclamation, caption);
    return;
  }
  auto* download = dynamic_cast<WriteFileToCameraForm*>(Forms().Find("frmWriteFileToCamera"));
  if (download == nullptr) return;
  // Set after the checks above, so their early returns cannot leave the flag up.
  state.sending = true;
  endisableCmds(false);
  if (Svc().gbolWriteFileFormLoaded == 0) {
    download->Show(Forms().Find("frmMain"));
    KGRAB::PlaceForm(*download, 11);
  }
  if (WriteFileToCamera* form = download->Model()) {
    // The download form's own block size and delay are kept here, as this upload runs with 1 and
    // 2000.
    const int32_t block = form->PORTIONS_GROESSE, delay = form->lngCharDelay;
    SetupControls& c = form->Controls();
    // Changes members and boxes together, so the form shows the values in use.
    auto show = [&](int32_t b, int32_t d) {
      form->PORTIONS_GROESSE = b;
      form->lngCharDelay = d;
      c.SetText("txtBufferSize", vb::Trim(vb::Str(b)));
      c.SetText("txtCharDel", vb::Trim(vb::Str(d)));
    };
    show(1, 2000);
    c.SetText("txtFileToSend", path);
    form->sendFile(false);
    // The form may be closed during the upload; its values are put back just while it is still
    // loaded.
    if (Svc().gbolWriteFileFormLoaded != 0) show(block, delay);
  }
  // This form may be gone as well, so its buttons are enabled only if it is loaded. The sending
  // flag lives in the shared state and is cleared either way.
  if (Svc().gbolDetectDeadPixLoaded != 0) endisableCmds(true);
  state.sending = false;
  Changed();
}
