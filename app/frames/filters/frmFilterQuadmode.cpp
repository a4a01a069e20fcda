/*
 * Puts the scale-mode model on screen as four radio buttons. Each click goes to the model first,
 * and Sync then copies the model's state back to the buttons, so the model decides what is
 * checked, enabled and shown. OK saves and leaves the window open; close restores the kept mode
 * and unloads.
 */
#include "filters/frmFilterQuadmode.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "DesktopKeys.h"
#include "FormControls.h"
#include "forms/PlaceForm.h"

namespace {

const char* const kOptionCaptions[FilterQuadmodeForm::OPTIONS] = {"no scale up", "copy", "interpolate", "expand X2"};

}  // namespace

frmFilterQuadmode::frmFilterQuadmode() : WidgetForm("frmFilterQuadmode") {}

std::unique_ptr<QWidget> frmFilterQuadmode::CreateWidget() {
  auto widget = std::make_unique<QWidget>();
  widget->setWindowFlag(Qt::Window);
  widget->setFixedSize(260, 190);
  auto* frame = new QGroupBox("Scaling methods", widget.get());
  frame->setObjectName("Frame1");
  frame->setGeometry(10, 8, 150, 170);
  for (int i = 0; i < FilterQuadmodeForm::OPTIONS; ++i) {
    auto* option = new QRadioButton(kOptionCaptions[i], frame);
    qv::ui::NameControl(option, "optQuadScaleing", i);
    option->setGeometry(12, 28 + 34 * i, 130, 24);
    // Uses clicked, which setChecked does not emit, so Sync cannot call back into the model.
    QObject::connect(option, &QRadioButton::clicked, option, [this, i] {
      m_model.optQuadScaleing_Click(i);
      Sync();
    });
    // The button belongs to its parent frame; the array only borrows the pointer.
    m_options[static_cast<size_t>(i)] = option;
  }
  auto* ok = new QPushButton("OK", widget.get());
  ok->setObjectName("cmdOK");
  ok->setGeometry(172, 36, 78, 28);
  QObject::connect(ok, &QPushButton::clicked, ok, [this] { m_model.cmdOK_Click(); });
  auto* close = new QPushButton("close", widget.get());
  close->setObjectName("cmdClose");
  qv::ui::MarkCancelButton(*close);  // Esc closes the dialog
  close->setGeometry(172, 76, 78, 28);
  QObject::connect(close, &QPushButton::clicked, close, [this] {
    m_model.cmdClose_Click();
    // The window goes once its click has been handled.
    QTimer::singleShot(0, [this] { Unload(); });
  });
  return widget;
}

void frmFilterQuadmode::OnLoad() {
  SetCaption(FilterQuadmodeForm::CAPTION);
  // The model must be loaded before Sync, or the buttons would show its previous state.
  m_model.Form_Load();
  Sync();
  KGRAB::PlaceForm(*this, PLACE_NUMBER);
}

// Drops the borrowed pointers; Sync skips null entries.
void frmFilterQuadmode::OnUnload() { m_options = {}; }

void frmFilterQuadmode::Sync() {
  if (!IsLoaded()) return;
  for (int i = 0; i < FilterQuadmodeForm::OPTIONS; ++i) {
    QRadioButton* option = m_options[static_cast<size_t>(i)];
    if (option == nullptr) continue;
    const auto& state = m_model.option(i);
    option->setEnabled(state.enabled);
    option->setVisible(state.visible);
    // An exclusive group refuses to uncheck its checked button, but the model may have no option
    // checked, so exclusivity is off while the state is set.
    option->setAutoExclusive(false);
    option->setChecked(state.checked);
    option->setAutoExclusive(true);
  }
}
