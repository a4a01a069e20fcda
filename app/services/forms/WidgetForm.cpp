/*
 * Implements a form over a Qt widget that exists only between Load and Unload. Setters and Show
 * load the form first, while getters and Hide leave an unloaded form alone and getters answer with
 * 0, empty text or the normal state.
 */
#include "WidgetForm.h"

#include "ControlRef.h"
#include "WindowOwner.h"
#include "forms/FormRegistry.h"

namespace {

constexpr int kTwips = qv::ui::ControlRef::TWIPS_PER_PIXEL;

}  // namespace

WidgetForm::WidgetForm(std::string name) : m_name(std::move(name)) { Forms().Register(*this); }

WidgetForm::~WidgetForm() {
  // Comes first so that no search can return a form whose widget is going; OnUnload is not run on
  // this path.
  Forms().Unregister(*this);
  delete m_widget.data();
}

void WidgetForm::Load() {
  if (IsLoaded()) return;
  std::unique_ptr<QWidget> widget = CreateWidget();
  widget->setObjectName(QString::fromStdString(m_name));
  // Stored before OnLoad so that the hook can already reach the widget.
  m_widget = widget.release();
  OnLoad();
}

void WidgetForm::Unload() {
  if (!IsLoaded()) return;
  // Runs while the widget still exists, the last chance to read its controls.
  OnUnload();
  delete m_widget.data();
}

void WidgetForm::Show(Form* owner) {
  Load();
  if (owner != nullptr && owner != this) qv::ui::SetOwner(*m_widget, owner->Widget());
  m_widget->show();
}

void WidgetForm::Hide() {
  if (IsLoaded()) m_widget->hide();
}

std::string WidgetForm::Caption() const { return IsLoaded() ? m_widget->windowTitle().toStdString() : std::string(); }

void WidgetForm::SetCaption(const std::string& caption) {
  Load();
  m_widget->setWindowTitle(QString::fromStdString(caption));
}

int32_t WidgetForm::Left() const { return IsLoaded() ? m_widget->frameGeometry().x() * kTwips : 0; }
int32_t WidgetForm::Top() const { return IsLoaded() ? m_widget->frameGeometry().y() * kTwips : 0; }
int32_t WidgetForm::Width() const { return IsLoaded() ? m_widget->frameGeometry().width() * kTwips : 0; }
int32_t WidgetForm::Height() const { return IsLoaded() ? m_widget->frameGeometry().height() * kTwips : 0; }

void WidgetForm::SetLeft(int32_t twips) {
  Load();
  qv::ui::PlaceWindow(*m_widget, QPoint(twips / kTwips, m_widget->frameGeometry().y()));
}

void WidgetForm::SetTop(int32_t twips) {
  Load();
  qv::ui::PlaceWindow(*m_widget, QPoint(m_widget->frameGeometry().x(), twips / kTwips));
}

void WidgetForm::SetHeight(int32_t twips) {
  Load();
  // The given height includes the window frame but resize does not, so the frame is taken off: 300
  // pixels with a 30-pixel frame leave 270, and at least 1 remains.
  int frame = m_widget->frameGeometry().height() - m_widget->height();
  m_widget->resize(m_widget->width(), std::max(twips / kTwips - frame, 1));
}

int16_t WidgetForm::GetWindowState() const {
  if (!IsLoaded()) return vbNormal;
  // Tested first, so a window both minimized and maximized reports minimized.
  if (m_widget->windowState() & Qt::WindowMinimized) return vbMinimized;
  if (m_widget->windowState() & Qt::WindowMaximized) return vbMaximized;
  return vbNormal;
}

void WidgetForm::SetWindowState(int16_t state) {
  Load();
  Qt::WindowStates qt = Qt::WindowNoState;
  if (state == vbMinimized) qt = Qt::WindowMinimized;
  if (state == vbMaximized) qt = Qt::WindowMaximized;
  m_widget->setWindowState(qt);
}
