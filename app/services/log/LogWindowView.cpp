/*
 * Shows the LogWindow model in a Qt list and feeds user input back to it. Model changes arrive
 * through the listener callbacks, while row changes, double clicks and the Ctrl keys go to the
 * model's handlers. The list rows must stay in step with the model's lines, since both sides
 * address a line by its row number alone.
 */
#include "LogWindowView.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListWidget>

#include "AppState.h"
#include "ControlRef.h"
#include "log/LogWindow.h"

namespace {

constexpr int kTwips = qv::ui::ControlRef::TWIPS_PER_PIXEL;

int KeyAsciiOf(const QKeyEvent& key) {
  if (!(key.modifiers() & Qt::ControlModifier)) return 0;
  switch (key.key()) {
    case Qt::Key_C:
      return LogWindow::KEY_CTRL_C;
    case Qt::Key_X:
      return LogWindow::KEY_CTRL_X;
    case Qt::Key_Y:
      return LogWindow::KEY_CTRL_Y;
    default:
      return 0;
  }
}

}  // namespace

LogWindowView::LogWindowView(LogWindow& model) : m_model(model), m_list(new QListWidget(this)) {
  m_list->setObjectName("lstLog");
  m_list->setUniformItemSizes(true);
  m_list->installEventFilter(this);
  resize(9000 / kTwips, 4500 / kTwips);
  // The listener reports later changes only, so lines the model already holds are copied first.
  for (const std::string& line : model.Lines()) m_list->addItem(QString::fromStdString(line));

  LogWindow::Listener listener;
  listener.added = [this] { m_list->addItem(QString::fromStdString(m_model.Lines().back())); };
  // takeItem hands the item over to the caller, so it must be deleted here or it would leak.
  listener.removedFirst = [this] { delete m_list->takeItem(0); };
  listener.removedAt = [this](size_t index) { delete m_list->takeItem(static_cast<int>(index)); };
  listener.cleared = [this] { m_list->clear(); };
  listener.selected = [this](int index) {
    m_list->setCurrentRow(index);
    if (index >= 0) m_list->scrollToItem(m_list->item(index));
  };
  listener.captionChanged = [this](const std::string& caption) { setWindowTitle(QString::fromStdString(caption)); };
  m_model.SetListener(listener);
  m_model.SetClipboard(
      [](const std::string& text) { QGuiApplication::clipboard()->setText(QString::fromStdString(text)); });

  connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
    // The model stores its index before it asks for the row, so the signal caused by setCurrentRow
    // finds both equal and ends there. A row picked by the user differs and is passed on.
    if (row != m_model.ListIndex()) m_model.SetListIndex(row);
  });
  connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { m_model.lstLog_DblClick(); });
}

LogWindowView::~LogWindowView() {
  // The callbacks capture this view, and the model can live on after it; emptying them keeps a
  // later AddLine from reaching a destroyed list.
  m_model.SetListener({});
  m_model.SetClipboard({});
}

void LogWindowView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (isMinimized()) return;
  // Top 20, width - 140, height - 450 twips.
  int width = frameGeometry().width() * kTwips - 140;
  int height = frameGeometry().height() * kTwips - 450;
  m_list->setGeometry(0, 20 / kTwips, std::max(width / kTwips, 1), std::max(height / kTwips, 1));
}

bool LogWindowView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_list && event->type() == QEvent::KeyPress) {
    int keyAscii = KeyAsciiOf(static_cast<QKeyEvent&>(*event));
    if (keyAscii != 0) {
      // Returning true afterwards keeps the list from also acting on the key; other keys go on to
      // its normal handling.
      m_model.lstLog_KeyPress(keyAscii);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

LogWindowForm::LogWindowForm() : WidgetForm("frmLog") {}

std::unique_ptr<QWidget> LogWindowForm::CreateWidget() { return std::make_unique<LogWindowView>(App().frmLog); }

void LogWindowForm::OnLoad() { App().frmLog.Form_Load(); }

void LogWindowForm::OnUnload() { App().frmLog.Form_Unload(); }
