/*
 * Builds the dialog's widgets and keeps them in step with the TakeGeometry model. CreateWidget
 * only lays out empty labels and buttons; Sync fills them by looking each one up by object name.
 * Clicks go to the model, which calls back through its changed hook while Apply is running. OnLoad
 * attaches that hook and OnUnload detaches it, so the model can outlive the widget.
 */
#include "takegeo/frmSetTakeGeo.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "DesktopKeys.h"

namespace {

struct Row {
  const char* text;
  const char* value;
};
// The order must match the texts array in Sync, which pairs the two tables by index.
constexpr Row kRows[] = {
    {"lblTakeWidthText", "lblTakeWidthValue"},
    {"lblTakeHeightText", "lblTakeHeightValue"},
    {"lblTakeFpsText", "lblTakeFpsValue"},
    {"lblTakeCompressionText", "lblTakeCompressionValue"},
    {"lblTakeGainText", "lblTakeGainValue"},
};

}  // namespace

frmSetTakeGeo::frmSetTakeGeo() : WidgetForm("frmSetTakeGeo") {}

// Unloading has to happen here: once the base class destructor runs, a virtual call no longer
// reaches this class's OnUnload.
frmSetTakeGeo::~frmSetTakeGeo() {
  if (IsLoaded()) Unload();
}

std::unique_ptr<QWidget> frmSetTakeGeo::CreateWidget() {
  auto widget = std::make_unique<QWidget>();
  widget->setWindowFlag(Qt::Window);
  widget->setFixedSize(340, 226);
  auto* frame = new QFrame(widget.get());
  frame->setObjectName("fraUsr");
  frame->setFrameShape(QFrame::StyledPanel);
  frame->setGeometry(8, 8, 324, 168);
  auto* box = new QWidget(frame);
  box->setObjectName("picScalemode");
  box->setGeometry(4, 4, 316, 160);
  int y = 6;
  // Five rows 30 apart starting at 6 put the last label at 126 to 150, inside the box height of
  // 160; a sixth row would need a taller box.
  for (const Row& row : kRows) {
    auto* text = new QLabel(box);
    text->setObjectName(row.text);
    text->setGeometry(8, y, 190, 24);
    auto* value = new QLabel(box);
    value->setObjectName(row.value);
    value->setGeometry(204, y, 104, 24);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    y += 30;
  }
  auto* apply = new QPushButton(widget.get());
  apply->setObjectName("cmdApply");
  apply->setGeometry(8, 186, 150, 30);
  // The button is the connection's context object, so the connection ends when the button is
  // destroyed.
  QObject::connect(apply, &QPushButton::clicked, apply, [this] {
    m_model.cmdApply_Click();
    Sync();
  });
  auto* close = new QPushButton(widget.get());
  close->setObjectName("cmdClose");
  qv::ui::MarkCancelButton(*close);  // Esc closes the dialog
  close->setGeometry(182, 186, 150, 30);
  QObject::connect(close, &QPushButton::clicked, close, [this] { Unload(); });
  // A plain pointer for Sync; the returned unique_ptr owns the widget, and the widget owns its
  // children.
  m_widget = widget.get();
  return widget;
}

void frmSetTakeGeo::OnLoad() {
  m_model.changed = [this] { Sync(); };
  m_model.Form_Load();
  // Form_Load does not call the changed hook itself, so the first display needs this call.
  Sync();
}

void frmSetTakeGeo::OnUnload() {
  m_model.Form_Unload();
  m_model.changed = {};
  m_widget = nullptr;
}

void frmSetTakeGeo::Sync() {
  // Sync can be called with no widget present, for instance after OnUnload has cleared the
  // pointer.
  if (m_widget == nullptr || !IsLoaded()) return;
  const TakeGeometryControls& c = m_model.c;
  SetCaption(c.caption);
  const std::string* texts[][2] = {
      {&c.lblTakeWidthText, &c.lblTakeWidthValue},
      {&c.lblTakeHeightText, &c.lblTakeHeightValue},
      {&c.lblTakeFpsText, &c.lblTakeFpsValue},
      {&c.lblTakeCompressionText, &c.lblTakeCompressionValue},
      {&c.lblTakeGainText, &c.lblTakeGainValue},
  };
  for (size_t i = 0; i < std::size(kRows); ++i) {
    // The result of findChild is used unchecked, so these names must stay the ones CreateWidget
    // assigns.
    m_widget->findChild<QLabel*>(kRows[i].text)->setText(QString::fromStdString(*texts[i][0]));
    m_widget->findChild<QLabel*>(kRows[i].value)->setText(QString::fromStdString(*texts[i][1]));
  }
  auto* apply = m_widget->findChild<QPushButton*>("cmdApply");
  apply->setText(QString::fromStdString(c.cmdApply));
  apply->setEnabled(c.cmdApplyEnabled);
  m_widget->findChild<QPushButton*>("cmdClose")->setText(QString::fromStdString(c.cmdClose));
}
