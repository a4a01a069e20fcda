/*
 * Owns the form's model and ties it to a window: two hooks let the model redraw or unload the
 * view, and the controls are built from the model's control tree. Double clicks on the counter
 * labels and the focus of the time limit's box have no route through that tree, so an event filter
 * catches them.
 */
#include "AdjustCamParView.h"

#include <QEvent>
#include <QLineEdit>
#include <QTimer>

#include "forms/PlaceForm.h"

namespace {

// The labels whose double click resets the link test's counters.
constexpr const char* kCounterLabels[] = {"lblCountCycles", "lblTestCycles", "lblTXerr", "lblRxErr", "lblCmpErr"};

}  // namespace

AdjustCamParView::AdjustCamParView(Form& form, std::function<void()> unloadLater)
    : ServiceFormView(std::move(unloadLater)) {
  DialogHooks hooks;
  hooks.changed = [this] { Refresh(); };
  hooks.unload = [this] { UnloadLater(); };
  m_model = std::make_unique<AdjustCamPar>(hooks);
  m_model->placeForm = [&form](int16_t number) { KGRAB::PlaceForm(form, number); };
  setWindowTitle("Adjust Parameters and Test");
  AdjustCamPar& m = *m_model;
  Build(m.Controls(), {{"lstWrongTs", {&m.lstWrongTs, [&m](int i) { m.lstWrongTs_Click(i); },
                                       [&m](int) { m.lstWrongTs_DblClick(); }}}});
  for (const char* name : kCounterLabels)
    if (QWidget* label = Control(name)) label->installEventFilter(this);
  if (QWidget* limit = Control("txtTimeDiff")) limit->installEventFilter(this);
  Refresh();
}

AdjustCamParView::~AdjustCamParView() = default;

bool AdjustCamParView::eventFilter(QObject* watched, QEvent* event) {
  // The time limit's box selects its whole text when it takes the focus.
  if (event->type() == QEvent::FocusIn && watched == Control("txtTimeDiff")) {
    auto* box = static_cast<QLineEdit*>(watched);
    // The selection waits for the next turn of the event loop, because the mouse press that gave
    // the focus would otherwise clear it again.
    QTimer::singleShot(0, box, [box] { box->selectAll(); });
  }
  if (event->type() == QEvent::MouseButtonDblClick) {
    for (const char* name : kCounterLabels) {
      if (watched == Control(name)) {
        m_model->CounterLabel_DblClick(name);
        Refresh();
        return true;
      }
    }
  }
  return ServiceFormView::eventFilter(watched, event);
}
