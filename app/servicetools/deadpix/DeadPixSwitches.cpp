// The dead-pixel form's camera correction switches and the column exchange
// parameters.

#include <algorithm>
#include <array>

#include "AppState.h"
#include "CamState.h"
#include "DetectDeadPix.h"
#include "ServiceState.h"
#include "channel/SerialTransport.h"
#include "commands/ReplyParsing.h"
#include "display/DisplayHelpers.h"
#include "forms/MessageBox.h"
#include "frames/FrameRanges.h"
#include "memory/MemoryRequest.h"
#include "readout/FramesState.h"
#include "registers/CorrectionCommands.h"
#include "requests/RemoteCamera.h"
#include "state/ImageGeometry.h"
#include "vb/VbNumbers.h"
#include "vb/VbText.h"

namespace {

// While this flag is up the click handlers return at once, so a box can be set by code without a
// command going to the camera.
bool Suppressed() { return Svc().gbolSuppressCorrectionClick != 0; }
int16_t Base() { return KGRAB::GetCamParSetBase(); }
// A reference into the active parameter set: assigning to it changes the set itself.
double& Param(CamParIndex index) { return App().gaCamPar(Base(), index); }
void Request(int32_t request, int32_t argument = 0) {
  CamControl::RemoteCamera(Base(), Cam().gCommandPort, request, 0, argument);
}
// At least 1, because the start and end columns are divided by it.
int32_t StepX() { return std::max<int32_t>(Cam().glngColumnUnit, 1); }
int32_t ImageWidth() { return CamControl::AccessImageWidth(CamControl::GEOMETRY_MAXIMUM, 0); }
std::string Number(int32_t value) { return vb::Trim(vb::Str(value)); }

// The leading number of a box, limited to lo .. hi.
int32_t Limited(const std::string& text, int32_t lo, int32_t hi) {
  const double value = vb::Val(text);
  const int32_t n = value > -2147483648.5 && value < 2147483647.5 ? vb::CLng(value) : 0;
  // The upper limit is raised to the lower one if need be, since clamp requires them in order. A
  // number too large for 32 bits has become 0 above and so ends at the lower limit, not the upper.
  return std::clamp(n, lo, std::max(lo, hi));
}

}  // namespace

// The request carries no switch value, so the parameter is put into the set before it is sent. Of
// the two switches, the bad-pixel one also sends the store request.
void DetectDeadPix::chkCorrectDeadPixCam_Click(int index) {
  if (Suppressed()) return;
  RunningScope running(m_running);
  const int32_t value = m_c.Value("chkCorrectDeadPixCam", index);
  if (index == 1) {
    Param(CP_enable_ADC_offset_table) = value;
    KGRAB::ShowCamParInAdjustForm(CP_enable_ADC_offset_table);
    Request(REQ_SET_PIXEL_CORRECTION);
  } else {
    Param(CP_enable_bad_pixel_correction) = value;
    KGRAB::ShowCamParInAdjustForm(CP_enable_bad_pixel_correction);
    Request(REQ_SET_TRIGGER_SOURCE2);
    Request(REQ_STORE_SETTINGS);
  }
}

void DetectDeadPix::handleCorShutterlineClick(int16_t intValue) {
  if (Suppressed()) return;
  RunningScope running(m_running);
  // Off is sent as an offset of 0; on takes the shutter line value held by the frame processing.
  Param(CP_shutterline_correction_offset) = intValue > 0 ? Readout().processing.gShutterLineValue : 0;
  Request(REQ_SET_SHUTTERLINE_CORRECTION);
  KGRAB::ShowCamParInAdjustForm(CP_shutterline_correction_offset);
}

void DetectDeadPix::chkExchangeColumns_Click() {
  if (Suppressed()) return;
  RunningScope running(m_running);
  Param(CP_enable_exchange_columns) = m_c.Value("chkExchangeColumns");
  Request(REQ_SET_COLUMN_EXCHANGE);
  Request(REQ_SELECT_PROFILE, 7);
  KGRAB::ShowCamParInAdjustForm(CP_enable_exchange_columns);
}

// Switches the exchange without touching the check box, which keeps the operator's choice. With
// the box off it does nothing, so a call with true cannot turn on an exchange that was not chosen.
void DetectDeadPix::ActivateExchangeColumns(bool bolActivate) {
  if (m_c.Value("chkExchangeColumns") == 0) return;
  Param(CP_enable_exchange_columns) = bolActivate ? 1 : 0;
  Request(REQ_SET_COLUMN_EXCHANGE);
}

void DetectDeadPix::HandleExchangeColumnsFieldContents() {
  int32_t mask = 0;
  // One bit for each column box, then split into two bytes: boxes 0 and 9 give 1 + 512 = 513, so
  // the first entry is 1 and the second 2.
  for (int i = 0; i < 16; ++i)
    if (m_c.Value("chkColumns", i) != 0) mask |= 1 << i;
  auto& params = App().gaintExchangeParams;
  const int32_t last = std::max(ImageWidth() - 1, 0);
  params[0] = static_cast<int16_t>(mask & 255);
  params[1] = static_cast<int16_t>(mask >> 8);
  // Limited again here: a value typed without leaving its box is sent too.
  params[2] = static_cast<int16_t>(Limited(m_c.Text("txtDeltaEven"), 0, 255));
  params[3] = static_cast<int16_t>(Limited(m_c.Text("txtDeltaOdd"), 0, 255));
  // Columns are sent in units of the column step, rounded down: with a step of 16, column 100
  // becomes 6 and is shown as 96 when the parameters are displayed again.
  params[4] = static_cast<int16_t>(Limited(m_c.Text("txtXStart"), 0, last) / StepX());
  params[5] = static_cast<int16_t>(Limited(m_c.Text("txtXEnd"), 0, last) / StepX());
  // The command is built without arguments, so all six values must stand in the shared array
  // before this call.
  const std::string command = CamControl::GetCorrectionTableCommand();
  if (CamControl::SendLocked(Cam().gCommandPort, command, 0) != 0)
    KGRAB::ShowMsgBox("error while sending exchange columns parameters to camera!", KGRAB::vbCritical,
                      App().gstrMsgTitle);
}

// The reverse of the packing above: bytes 1 and 2 give 2 * 256 + 1 = 513, which ticks boxes 0 and
// 9. The column positions are multiplied back by the step.
void DetectDeadPix::ShowExchangeColumnsParameters(const std::array<int16_t, 6>& params) {
  const int32_t mask = params[1] * 256 + params[0];
  for (int i = 0; i < 16; ++i) m_c.SetValue("chkColumns", i, (mask >> i) & 1);
  m_c.SetText("txtDeltaEven", Number(params[2]));
  m_c.SetText("txtDeltaOdd", Number(params[3]));
  m_c.SetText("txtXStart", Number(params[4] * StepX()));
  m_c.SetText("txtXEnd", Number(params[5] * StepX()));
  Changed();
}

void DetectDeadPix::cmdReadExchangeParams_Click() {
  RunningScope running(m_running);
  // The form's commands are disabled while the camera is read and enabled again once the boxes are
  // filled.
  handleCmdEnables(false);
  std::string text = " ";
  int32_t value1 = 0, value2 = 0;
  CamControl::DoMemoryRequest(Base(), Cam().gCommandPort, REQ_READ_EXCHANGE_PARAMS, value1, value2, text);
  std::array<int16_t, 16> values{};
  CamControl::HexStringToIntArray(text, values);
  auto& params = App().gaintExchangeParams;
  // The reply is converted into 16 entries, of which the first six are the exchange parameters;
  // they replace the shared ones before they are shown.
  std::copy(values.begin(), values.begin() + 6, params.begin());
  ShowExchangeColumnsParameters(params);
  handleCmdEnables(true);
}

// Writes the limited number back into its box: 300 in a delta box becomes 255, a text without a
// number 0. The column boxes end at the image width less 1 and are not rounded to the step here.
void DetectDeadPix::ExchangeField_LostFocus(const std::string& name) {
  const bool delta = name == "txtDeltaEven" || name == "txtDeltaOdd";
  const int32_t value = Limited(m_c.Text(name), 0, delta ? 255 : std::max(ImageWidth() - 1, 0));
  m_c.SetText(name, Number(value));
  Changed();
}
