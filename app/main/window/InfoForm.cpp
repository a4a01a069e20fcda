/*
 * Creates the information window's controls by name and fills the three fixed labels with language
 * texts.
 */
#include "window/InfoForm.h"

#include "AppState.h"

InfoForm::InfoForm() {
  for (const char* name : {"imgLogo", "lblProductName", "lblDescription", "lblVersion", "LBLiNFO", "lblCountDown",
                           "lblWarning", "lblErrorMsg"}) {
    const std::string key = name;
    // Index -1 stands for a control outside any array. Positions stay 0 because InfoFormView has
    // its own layout.
    m_controls.Add(key, -1, key == "imgLogo" ? SetupControls::Kind::Image : SetupControls::Kind::Label, {}, 0, 0, 0, 0);
  }
  (*this)("lblErrorMsg").visible = false;  // it only carries the deferred message in its Tag
}

void InfoForm::TakeTexts() {
  (*this)("lblDescription").caption = LangText(TEXT_DESCRIPTION);
  (*this)("lblProductName").caption = LangText(TEXT_PRODUCT_NAME);
  (*this)("lblWarning").caption = LangText(TEXT_WARNING);
}
