/*
 * Builds the camera selection dialog at template size, fills its list from the registry and hands
 * back the chosen name. The constructor sets the order: controls first, then the layout table
 * records their positions, then the list is filled, and near the end the saved window frame is
 * restored. After that a resize moves the controls through the layout, a selection change switches
 * OK, and accept takes over the selected text.
 */
#include "QvCameraSelectionDlg.h"

#include <QListWidget>
#include <QPushButton>

#include "ContextHelp.h"
#include "ControlRef.h"
#include "DialogUnits.h"
#include "QvCameraRegistry.h"
#include "ResizableFrame.h"
#include "UiServices.h"
#include "UserSettings.h"
#include "WindowGeometry.h"

namespace {

using L = QvDialogLayout;

// The list keeps its four edge distances; the buttons their distance from
// the horizontal centre and the bottom, and their size.
const QvLayoutRule kLayout[] = {
    {1014,
     {L::LAYOUT_OFFSET, 0, L::EDGE_LEFT},
     {L::LAYOUT_OFFSET, 0, L::EDGE_TOP},
     {L::LAYOUT_OFFSET, 0, L::EDGE_RIGHT},
     {L::LAYOUT_OFFSET, 0, L::EDGE_BOTTOM}},
    {1,
     {L::LAYOUT_OFFSET, 0, L::EDGE_CENTER_X},
     {L::LAYOUT_OFFSET, 0, L::EDGE_BOTTOM},
     {L::LAYOUT_KEEP_WIDTH, 0, 0},
     {L::LAYOUT_KEEP_HEIGHT, 0, 0}},
    {2,
     {L::LAYOUT_OFFSET, 0, L::EDGE_CENTER_X},
     {L::LAYOUT_OFFSET, 0, L::EDGE_BOTTOM},
     {L::LAYOUT_KEEP_WIDTH, 0, 0},
     {L::LAYOUT_KEEP_HEIGHT, 0, 0}},
};

}  // namespace

QvCameraSelectionDlg::QvCameraSelectionDlg(const CameraDialogContext& context, const std::string& preset,
                                           uint32_t filter, QWidget* parent)
    : QDialog(parent), m_selectedName(preset) {
  setObjectName(QStringLiteral("QvCameraSelectionDlg"));
  const QFont font = qv::ui::DialogUnits::TemplateFont(QStringLiteral("MS Sans Serif"), 8);
  const qv::ui::DialogUnits du(font);
  setFont(font);
  setWindowTitle(QStringLiteral("Select Camera"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                 Qt::WindowCloseButtonHint);
  resize(du.Size(170, 134));

  m_list = new QListWidget(this);
  m_list->setObjectName(QString::number(IDC_CAMERA_LIST));
  m_list->setGeometry(du.Rect(7, 7, 156, 97));
  qv::ui::ControlRef(m_list).SetHelpContextID(qv::ui::TemplateHelpId(TEMPLATE_ID, IDC_CAMERA_LIST));
  m_ok = new QPushButton(QStringLiteral("OK"), this);
  m_ok->setObjectName(QStringLiteral("1"));
  m_ok->setDefault(true);
  m_ok->setGeometry(du.Rect(27, 113, 50, 14));
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("2"));
  // In dialog units OK spans 27 to 77 and Cancel 93 to 143, each 8 away from the centre 85 of a
  // 170 wide dialog; the centre rules in kLayout keep those gaps as the width changes.
  cancel->setGeometry(du.Rect(93, 113, 50, 14));
  connect(m_ok, &QPushButton::clicked, this, &QvCameraSelectionDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &QvCameraSelectionDlg::reject);
  connect(m_list, &QListWidget::itemSelectionChanged, this, &QvCameraSelectionDlg::OnSelectionChanged);
  connect(m_list, &QListWidget::itemDoubleClicked, this, [this] {
    if (m_list->currentRow() >= 0 && !m_list->selectedItems().isEmpty()) accept();
  });

  new qv::ui::ResizableFrame(this, QSize(MIN_WIDTH, MIN_HEIGHT));
  new qv::ui::ContextHelp(this, QString::fromStdString(context.helpFile), qv::ui::UiServices::HELP_WM_HELP);
  // Init must see the controls and the dialog at template size, so it comes before Restore; with a
  // restored size the recorded distances would be wrong.
  m_layout.Init(this, nullptr, kLayout, 3);
  FillList(filter);
  m_geometry = std::make_unique<qv::ui::WindowGeometry>(
      *this, qv::platform::UserSettings(context.registryKey, context.applicationName), "",
      qv::ui::WindowGeometry::Keys{"Select Camera Pos X", "Select Camera Pos Y", "Select Camera Size X",
                                   "Select Camera Size Y"},
      QSize(MIN_WIDTH, MIN_HEIGHT));
  m_geometry->Restore();
  // An empty registry raises no selection signal, so the button's first state is set by hand.
  m_ok->setEnabled(!m_list->selectedItems().isEmpty());
  m_list->setFocus();
}

// Defined here because the unique_ptr member needs WindowGeometry complete, and the header only
// declares it.
QvCameraSelectionDlg::~QvCameraSelectionDlg() = default;

void QvCameraSelectionDlg::FillList(uint32_t filter) {
  QvCameraRegistry registry;
  if (registry.FindCamera(filter) != 0) return;
  do {
    std::string name;
    registry.GetName(name);
    const QString text = QString::fromStdString(name);
    // In a do-while loop continue jumps to the condition, so a repeated name still advances the
    // registry.
    if (!m_list->findItems(text, Qt::MatchExactly).isEmpty()) continue;
    m_list->addItem(text);
    // The first entry is selected at once and a later match with the preset takes over: with A, B,
    // C and preset B the selection goes from A to B, and C leaves it there.
    if (m_list->count() == 1 || name == m_selectedName) m_list->setCurrentRow(m_list->count() - 1);
  } while (registry.FindNextCamera(filter) == 0);
}

void QvCameraSelectionDlg::OnSelectionChanged() { m_ok->setEnabled(!m_list->selectedItems().isEmpty()); }

void QvCameraSelectionDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  m_layout.Reposition();
}

void QvCameraSelectionDlg::accept() {
  const QList<QListWidgetItem*> selected = m_list->selectedItems();
  // With nothing selected the name stays the preset.
  if (!selected.isEmpty()) m_selectedName = selected.first()->text().toStdString();
  QDialog::accept();
}
