/*
 * Supplies the texts and item lists of the settings page shared by Camera Link and LVDS cameras,
 * with IsLVDS choosing the wording. The template has to be known while the base class is being
 * constructed, so a camera type registers it beforehand in a mutex-guarded map keyed by the
 * camera's address, and the constructor takes it out again. Clock reading and OnOK go through the
 * camera in m_link.
 */
#include "QvCameraLinkPage.h"

#include <map>
#include <mutex>

#include "QvCameraLink.h"

namespace {

struct TemplateMap {
  std::mutex mutex;
  std::map<const void*, uint32_t> templates;
};

TemplateMap& Templates() {
  static TemplateMap map;
  return map;
}

// The functions' second source is the camera's "SPARE" (Camera Link) or
// "D23" (LVDS) signal.
std::vector<std::string> FunctionItems(const char* signal, const char* gpio, const char* other) {
  const std::string s = signal, g = gpio, o = other;
  // With "FVAL" and "D23", the last item reads "FVAL from camera | D23 from camera".
  return {s + " from camera",
          s + " from camera & " + g,
          s + " from camera | " + g,
          g,
          s + " from camera & " + o + " from camera",
          s + " from camera | " + o + " from camera"};
}

}  // namespace

void RegisterCameraLinkPageTemplate(const void* camera, uint32_t templateId) {
  std::lock_guard<std::mutex> lock(Templates().mutex);
  // Registering the same camera again before a page is built replaces the earlier template.
  Templates().templates[camera] = templateId;
}

uint32_t TakeCameraLinkPageTemplate(const void* camera) {
  std::lock_guard<std::mutex> lock(Templates().mutex);
  auto found = Templates().templates.find(camera);
  if (found == Templates().templates.end()) return QvCameraLinkPage::CAMERA_LINK_TEMPLATE;
  const uint32_t templateId = found->second;
  // An entry serves one page only; without a new registration the next page for this address gets
  // the Camera Link template.
  Templates().templates.erase(found);
  return templateId;
}

QvCameraLinkPage::QvCameraLinkPage(QvCameraLink* camera)
    : QvPropertyPage(TakeCameraLinkPageTemplate(camera), "", camera), m_link(camera) {
  // Set here and not in the initialiser list, because IsLVDS can be called only once the base
  // class is constructed.
  SetCaption(IsLVDS() ? "LVDS" : "CameraLink Settings");
}

std::vector<std::string> QvCameraLinkPage::SerialSelectItems() const {
  if (IsLVDS()) return {"UART0 (GPIO Connector)", "UART0 (Camera Connector)"};
  return {"Unused", "UART0"};
}

std::vector<std::string> QvCameraLinkPage::FrameValidItems() const {
  return FunctionItems("FVAL", "GPIO_FVAL (Q12)", IsLVDS() ? "D23" : "SPARE");
}

std::vector<std::string> QvCameraLinkPage::LineValidItems() const {
  return FunctionItems("LVAL", "GPIO_LVAL (Q13)", IsLVDS() ? "D23" : "SPARE");
}

std::string QvCameraLinkPage::SignalsGroup() const { return IsLVDS() ? "Camera Signals" : "Camera Link Signals"; }

std::string QvCameraLinkPage::ControlText() const {
  return IsLVDS() ? "Camera Controls (CC1, CC2, CC3 and CC4) are available as outputs (Q4, Q5, Q6 and Q7) in the "
                    "GPIO Look-up Table (LUT) language."
                  : "CameraLink Controls (CC1, CC2, CC3 and CC4) are available as outputs (Q4, Q5, Q6 and Q7) in "
                    "the GPIO Look-up Table (LUT) language.";
}

bool QvCameraLinkPage::ReadClockPresence() const {
  bool present = false;
  m_link->GetClockPresence(present, true);
  return present;
}

// The camera recognises this page by its address and applies the fields; a nonzero result makes
// this return false.
bool QvCameraLinkPage::OnOK() { return m_link->OnApply(this) == 0; }
