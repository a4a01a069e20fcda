/*
 * Ties the AVI export model and its Qt view to the life of an application form. CreateWidget makes
 * both and gives the model a way to ask for its own unloading; OnLoad runs the model's load
 * handler and then shows the result. Unloading is refused while the model writes and put off while
 * the view still runs a handler, and the frame list calls go straight to the list widget if there
 * is one.
 */
#include "avi/frmAVI.h"

#include <QListWidget>
#include <QTimer>
#include <algorithm>

#include "avi/AviDialogView.h"

frmAVI::frmAVI() : WidgetForm("frmAVI") {}

frmAVI::~frmAVI() {
  // The base class's Unload is named outright, because the override here may refuse or postpone,
  // which a destructor cannot wait for.
  if (IsLoaded()) WidgetForm::Unload();
}

std::unique_ptr<QWidget> frmAVI::CreateWidget() {
  m_model = std::make_unique<AviDialog>();
  auto view = std::make_unique<AviDialogView>(*m_model, [this] { Unload(); });
  m_view = view.get();
  // The model may ask from inside one of its own handlers, so its request goes through the event
  // loop instead of destroying the view beneath the running code.
  m_model->unloadForm = [this] { UnloadLater(); };
  return view;
}

void frmAVI::OnLoad() {
  m_model->Form_Load(this);
  Sync();
}

void frmAVI::Unload() {
  if (!IsLoaded()) return;
  if (m_model->Writing()) {
    // The unload handler refuses and stops the export after its frame.
    int16_t cancel = 0;
    m_model->Form_Unload(cancel);
    return;
  }
  if (m_view != nullptr && m_view->Running()) {
    // Tries again on the next pass of the event loop, until the handler has returned.
    UnloadLater();
    return;
  }
  WidgetForm::Unload();
}

void frmAVI::UnloadLater() {
  // The widget is the timer's context: if it is destroyed first, Qt drops the call and the lambda
  // does not run.
  if (Widget() != nullptr) QTimer::singleShot(0, Widget(), [this] { Unload(); });
}

void frmAVI::OnUnload() {
  int16_t cancel = 0;
  m_model->Form_Unload(cancel);
  m_view = nullptr;
  // The model is kept until the next CreateWidget, while the view goes now, so callbacks that lead
  // into the view must not stay behind.
  m_model->fillFrameList = {};
  m_model->redraw = {};
  m_model->windowHandle = {};
  m_model->selectAll = {};
  m_model->setFileNameCaret = {};
  m_model->setFrameRateCaret = {};
  m_model->pump = {};
  m_model->unloadForm = {};
}

void frmAVI::Sync() {
  if (m_view != nullptr && IsLoaded()) m_view->Sync();
}

namespace {

QListWidget* FrameList(QWidget* form) {
  return form != nullptr ? form->findChild<QListWidget*>(QStringLiteral("lstFrames")) : nullptr;
}

}  // namespace

void frmAVI::AddFrameListEntry(const std::string& entry) {
  if (QListWidget* list = FrameList(Widget())) list->addItem(QString::fromStdString(entry));
}

void frmAVI::RemoveFrameListEntry(int32_t index) {
  QListWidget* list = FrameList(Widget());
  // takeItem passes ownership of the item to the caller, hence the delete.
  if (list != nullptr && index >= 0 && index < list->count()) delete list->takeItem(index);
}

int32_t frmAVI::FrameListCount() const {
  QListWidget* list = FrameList(const_cast<frmAVI*>(this)->Widget());
  return list != nullptr ? list->count() : 0;
}

void frmAVI::SetFrameListHeight(int32_t twips) {
  // 15 twips make one pixel at 96 dpi, so 1500 twips are 100 pixels; the height is kept at 1 or
  // more.
  if (QListWidget* list = FrameList(Widget())) list->resize(list->width(), std::max(1, twips / 15));
}
