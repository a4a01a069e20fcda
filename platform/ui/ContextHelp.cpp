#include "ContextHelp.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QWidget>

#include "ControlRef.h"
#include "UiServices.h"

namespace qv::ui {

ContextHelp::ContextHelp(QWidget* form, QString helpFile, uint32_t command)
    : QObject(form), form_(form), helpFile_(std::move(helpFile)), command_(command) {
  form->setWindowFlag(Qt::WindowContextHelpButtonHint, true);
  form->installEventFilter(this);
}

uint32_t ContextHelp::HelpIdFor(const QWidget* control, const QWidget* form) {
  for (const QWidget* w = control; w != nullptr; w = w->parentWidget()) {
    const uint32_t id = ControlRef(const_cast<QWidget*>(w)).HelpContextID();
    if (id != 0) return id;
    if (w == form) break;
  }
  return 0;
}

bool ContextHelp::ShowFor(const QWidget* control) const {
  const uint32_t id = HelpIdFor(control, form_);
  if (id == 0) return false;
  return Ui().ShowHelp(helpFile_, command_, id);
}

// Help events that no control took reach the form: a What's This click
// carries the point it was made at (in the form's coordinates by now), F1
// goes to the control with the focus.
bool ContextHelp::eventFilter(QObject* watched, QEvent* event) {
  if (watched != form_) return false;
  switch (event->type()) {
    case QEvent::QueryWhatsThis:
      event->accept();
      return true;
    case QEvent::WhatsThis: {
      const auto* help = static_cast<QHelpEvent*>(event);
      const QWidget* target = form_->childAt(help->pos());
      ShowFor(target != nullptr ? target : form_);
      return true;
    }
    case QEvent::KeyPress: {
      const auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier) return false;
      const QWidget* focus = form_->focusWidget();
      ShowFor(focus != nullptr && form_->isAncestorOf(focus) ? focus : form_);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace qv::ui
