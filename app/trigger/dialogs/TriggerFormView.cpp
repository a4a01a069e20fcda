/*
 * Builds the trigger dialog's widgets from the model's controls and ties the model to them.
 * Creation places the area control, wraps it in a host and hands that host to the model; loading
 * then installs the refresh function before Form_Load runs, and unloading runs Form_Unload before
 * taking it away.
 */
#include "dialogs/TriggerFormView.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>

#include "ComponentFactory.h"
#include "dialogs/DialogView.h"
#include "dialogs/TriggerForm.h"
#include "glintra/LateBoundGlintraHost.h"

TriggerFormView::TriggerFormView(TriggerForm& model) : WidgetForm("frmTrigger"), m_model(model) {}

namespace {

// The folder button's pictures: a folder, lit while the mouse is over it,
// pressed in while a button is down on it.
QPixmap FolderPicture(int state) {
  QPixmap picture(22, 22);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor body = state == 1 ? QColor(255, 214, 92) : state == 2 ? QColor(214, 160, 40) : QColor(240, 190, 60);
  // The pressed folder is drawn one pixel further right and down.
  const int d = state == 2 ? 1 : 0;
  if (state == 2) painter.fillRect(picture.rect(), QColor(0, 0, 0, 40));
  painter.setPen(QPen(QColor(120, 84, 10), 1));
  painter.setBrush(body.darker(110));
  painter.drawRoundedRect(QRectF(2 + d, 4 + d, 8, 4), 1, 1);
  painter.setBrush(body);
  painter.drawRoundedRect(QRectF(2 + d, 6 + d, 17, 12), 1.5, 1.5);
  if (state == 1) {
    painter.setPen(QPen(QColor(60, 110, 200), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(0.5, 0.5, 21, 21));
  }
  return picture;
}

}  // namespace

std::unique_ptr<QWidget> TriggerFormView::CreateWidget() {
  auto maker = [](const DialogModel::Control& control, QWidget* parent) -> QWidget* {
    // Only the area control is made here; null is the answer for the other controls.
    if (control.name != "IGlintraControl1") return nullptr;
    return qv::platform::ComponentFactory::CreateControl(GLINTRA_PROG_ID, parent);
  };
  auto view = std::make_unique<DialogView>(m_model.Controls(), m_model, maker);
  const char* images[] = {"imgOpen1", "imgOpen2", "imgOpen3"};
  for (int state = 0; state < 3; ++state) {
    if (auto* image = qobject_cast<QLabel*>(view->WidgetOf(images[state]))) image->setPixmap(FolderPicture(state));
  }
  // The dialog reaches its area control through a host that lives as long
  // as the widgets.
  auto* host = new LateBoundGlintraHost(view->WidgetOf("IGlintraControl1"), m_model);
  // The view owns the host from here on, and the model holds a bare pointer to it.
  host->setParent(view.get());
  m_model.SetGlintraHost(host);
  TriggerForm* model = &m_model;
  GlintraHost* mine = host;
  // The model lets go of the host when it dies, but only if it still holds this one: a newer view
  // may already have set its own.
  QObject::connect(host, &QObject::destroyed, [model, mine] {
    if (model->Glintra() == mine) model->SetGlintraHost(nullptr);
  });
  view->Sync();
  return view;
}

void TriggerFormView::OnLoad() {
  // The refresh function is kept by the model, so it holds a guarded pointer that turns null when
  // the view is deleted.
  QPointer<DialogView> view = static_cast<DialogView*>(Widget());
  m_model.SetRefresh([view] {
    if (view) view->Sync();
  });
  m_model.Form_Load();
}

void TriggerFormView::OnUnload() {
  m_model.Form_Unload();
  m_model.SetRefresh({});
}
