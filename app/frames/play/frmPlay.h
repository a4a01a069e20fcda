#pragma once

#include <array>
#include <memory>

#include "forms/WidgetForm.h"
#include "play/PlayForm.h"

namespace qv::ui {
class CommonSlider;
class FocusHandlers;
}
class QLineEdit;
class QListWidget;
class QRadioButton;
class QLabel;

// The play dialog: PlayModel() as the controls of its form (fraFrames with
// optPlayMode(0 .. 2), txtSingle, cmdAdd, txtFrameNr(0, 1), lblChannel,
// lblLoopTo, cmdAddRange, lstFrames, cmdDel, lblFrame, lblMaxFrame; fraDelay
// with txtDelay, lblDelayMs and the slider hsbDelay; cmdClose, cmdHelp),
// captioned from the language texts. Placed as form 8 when it loads; it
// unloads itself when the source has no frame. User-interface thread only.
class frmPlay : public WidgetForm {
 public:
  frmPlay();
  // Destroyed with its window open (the program goes without unloading
  // it): the window goes first, its boxes' handlers doing nothing.
  ~frmPlay() override;
  // Shows the model in the widgets.
  void Sync();

 protected:
  std::unique_ptr<QWidget> CreateWidget() override;
  void OnLoad() override;
  void OnUnload() override;

 private:
  // The window goes: its handlers find no widgets.
  void ForgetWidgets();

  PlayForm& m_model;
  std::array<QRadioButton*, 3> m_modes{};
  std::array<QLineEdit*, 2> m_frameNr{};
  QLineEdit* m_single = nullptr;
  QLineEdit* m_delay = nullptr;
  qv::ui::CommonSlider* m_slider = nullptr;
  QListWidget* m_list = nullptr;
  QLabel* m_maxFrame = nullptr;
  // The focus handlers of a click run before it (FocusHandlers).
  qv::ui::FocusHandlers* m_focus = nullptr;
  bool m_syncing = false;
};
