/*
 * Turns the current frame source's two scale steps into the scaling options on offer and writes
 * the choice to CamVers.ScaleMode. Form_Load must run first, since it fills m_kept, the mode that
 * cmdClose_Click restores.
 */
#include "filters/FilterQuadmodeForm.h"

#include "CamState.h"
#include "filters/FilterSettings.h"

namespace {

// Option 3 stands for mode 4, so index and mode agree only for 0 to 2.
constexpr int32_t kModeOfOption[FilterQuadmodeForm::OPTIONS] = {0, 1, 2, 4};

}  // namespace

void FilterQuadmodeForm::Select(int index) {
  for (int i = 0; i < OPTIONS; ++i) m_options[static_cast<size_t>(i)].checked = i == index;
  optQuadScaleing_Click(index);
}

void FilterQuadmodeForm::Form_Load() {
  auto& vers = Cam().CamVers;
  // Kept before any Select, which overwrites ScaleMode through the click handler.
  m_kept = vers.ScaleMode;
  m_options = {};
  const auto& steps = vers.gaFrameSourceSteps[static_cast<size_t>(vers.gFrameSource & 3)];
  const int32_t x = steps[0], y = steps[1];
  if (x == 1 && y == 1) {
    Select(0);
    for (int i = 1; i < OPTIONS; ++i) m_options[static_cast<size_t>(i)].enabled = false;
  } else if (x == 2 && y == 2) {
    m_options[1].enabled = m_options[1].visible = true;
    m_options[2].enabled = m_options[2].visible = true;
    m_options[3].visible = false;
    // Mode 4 selects nothing here and stays as it is.
    if (vers.ScaleMode >= 0 && vers.ScaleMode <= 2) Select(vers.ScaleMode);
  } else if (x == 2 && y == 1) {
    m_options[3].visible = true;
    m_options[1].visible = m_options[2].visible = false;
    if (vers.ScaleMode == 0) Select(0);
    if (vers.ScaleMode == 4) Select(3);
  }
}

void FilterQuadmodeForm::optQuadScaleing_Click(int index) {
  if (index < 0 || index >= OPTIONS) return;
  for (int i = 0; i < OPTIONS; ++i) m_options[static_cast<size_t>(i)].checked = i == index;
  Cam().CamVers.ScaleMode = kModeOfOption[index];
}

void FilterQuadmodeForm::cmdOK_Click() {
  // After OK, a later close returns to the saved mode.
  m_kept = Cam().CamVers.ScaleMode;
  modFilter::SaveFilterModes(Cam().CamVers);
}

void FilterQuadmodeForm::cmdClose_Click() { Cam().CamVers.ScaleMode = m_kept; }
