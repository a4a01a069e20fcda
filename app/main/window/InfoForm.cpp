#include "window/InfoForm.h"

#include <stdexcept>

#include "AppState.h"

InfoForm::InfoForm() {
  for (const char* name : {"imgLogo", "lblProductName", "lblDescription", "lblVersion", "LBLiNFO", "lblCountDown",
                           "lblWarning", "lblErrorMsg"}) {
    m_order.push_back(name);
    Control& c = m_controls[name];
    c.name = name;
    c.kind = c.name == "imgLogo" ? SetupControls::Kind::Image : SetupControls::Kind::Label;
  }
  (*this)("lblErrorMsg").visible = false;  // it only carries the deferred message in its Tag
}

InfoForm::Control& InfoForm::operator()(const std::string& name) {
  auto it = m_controls.find(name);
  if (it == m_controls.end()) throw std::out_of_range("frmInfo has no control " + name);
  return it->second;
}

const InfoForm::Control& InfoForm::operator()(const std::string& name) const {
  auto it = m_controls.find(name);
  if (it == m_controls.end()) throw std::out_of_range("frmInfo has no control " + name);
  return it->second;
}

void InfoForm::TakeTexts() {
  (*this)("lblDescription").caption = LangText(TEXT_DESCRIPTION);
  (*this)("lblProductName").caption = LangText(TEXT_PRODUCT_NAME);
  (*this)("lblWarning").caption = LangText(TEXT_WARNING);
}
