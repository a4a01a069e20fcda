/*
 * Builds the play dialog's window and ties its controls to m_model, which makes the decisions. A
 * handler copies the control's text or value into the model, calls the matching procedure and,
 * where the model may have changed what is shown, calls Sync to write the model back to the
 * widgets. While Sync runs, m_syncing keeps the change signals it sets off from reaching the
 * model. The mode, add and delete clicks first run a waiting focus handler; that may unload the
 * dialog, so they test m_list before going on. ForgetWidgets sets these pointers to null when the
 * dialog goes.
 */
#include "play/frmPlay.h"

#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "AppState.h"
#include "CommonSlider.h"
#include "DesktopKeys.h"
#include "FocusHandlers.h"
#include "FormControls.h"
#include "filters/AsciiKeyFilter.h"
#include "forms/PlaceForm.h"
#include "misc/CorrectSlider.h"
#include "texts/ToolTips.h"

namespace {

constexpr int kListRowTwips = 200;
constexpr int kListMaxPixels = 86;  // from the list's top to lblFrame

QString Text(int number) { return QString::fromStdString(LangText(number)); }

// Focus in selects the whole text; focus out runs the handler, after the
// mouse press that moved the focus (FocusHandlers), so that the click on a
// button after typing acts.
class FocusHandler : public QObject {
 public:
  // The edit is the parent, so Qt deletes the handler with it. The QPointer turns null once the
  // window's FocusHandlers object is gone, and eventFilter tests it.
  FocusHandler(QLineEdit* edit, qv::ui::FocusHandlers* focus, std::function<void()> lost)
      : QObject(edit), m_edit(edit), m_focus(focus), m_lost(std::move(lost)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The timer of 0 ms waits until the edit has finished with the event, since its own handling
    // of the focus or mouse press could undo the selection. With the edit as context, the call is
    // dropped if the edit is deleted first.
    if (event->type() == QEvent::FocusIn) QTimer::singleShot(0, m_edit, [edit = m_edit] { edit->selectAll(); });
    // An edit given an empty function, as txtDelay is, gets only the selecting.
    if (event->type() == QEvent::FocusOut && m_lost && m_focus != nullptr) m_focus->Handle(*event, m_lost);
    return QObject::eventFilter(watched, event);
  }

 private:
  QLineEdit* m_edit;
  QPointer<qv::ui::FocusHandlers> m_focus;
  std::function<void()> m_lost;
};

QLineEdit* Edit(QWidget* parent, const QString& name, std::optional<int> index, QRect place) {
  auto* edit = new QLineEdit(parent);
  qv::ui::NameControl(edit, name, index);
  edit->setGeometry(place);
  return edit;
}

}  // namespace

frmPlay::frmPlay() : WidgetForm("frmPlay"), m_model(PlayModel()) {}

frmPlay::~frmPlay() {
  // Comes before the delete: an edit losing the focus while it is destroyed may still run its
  // handler, which then finds a null pointer and returns.
  ForgetWidgets();
  delete Widget();
}

// Clears pointers only; the controls belong to the window and are deleted with it.
void frmPlay::ForgetWidgets() {
  m_modes = {};
  m_frameNr = {};
  m_single = m_delay = nullptr;
  m_slider = nullptr;
  m_list = nullptr;
  m_maxFrame = nullptr;
}

// Every control gets a parent inside the window, so the returned pointer owns the whole tree. The
// boxes stay empty here; OnLoad fills them through Sync.
std::unique_ptr<QWidget> frmPlay::CreateWidget() {
  qv::ui::UseDesktopKeys();
  auto widget = std::make_unique<QWidget>();
  widget->setWindowFlag(Qt::Window);
  // A child of the window, so it lives exactly as long as the edits that report to it.
  m_focus = new qv::ui::FocusHandlers(widget.get());
  widget->setFixedSize(470, 330);
  auto* frames = new QGroupBox(widget.get());
  frames->setObjectName("fraFrames");
  frames->setGeometry(8, 6, 454, 212);
  const int modeY[3] = {26, 60, 94};
  for (int i = 0; i < 3; ++i) {
    auto* mode = new QRadioButton(frames);
    qv::ui::NameControl(mode, "optPlayMode", i);
    mode->setGeometry(10, modeY[i], 140, 24);
    // Uses clicked because setChecked does not emit it: Sync can set the buttons without choosing
    // a mode again.
    QObject::connect(mode, &QRadioButton::clicked, mode, [this, i] {
      // Lets the edit just left finish first, so that the mode is chosen with its final text.
      m_focus->RunWaiting();
      if (m_list == nullptr) return;
      m_model.optPlayMode_Click(i);
      Sync();
    });
    m_modes[static_cast<size_t>(i)] = mode;
  }
  m_single = Edit(frames, "txtSingle", std::nullopt, QRect(154, 26, 158, 24));
  auto* add = new QPushButton(frames);
  add->setObjectName("cmdAdd");
  add->setGeometry(318, 26, 126, 24);
  auto* from = new QLabel("from", frames);
  from->setObjectName("lblChannel");
  from->setGeometry(154, 60, 34, 24);
  m_frameNr[0] = Edit(frames, "txtFrameNr", 0, QRect(190, 60, 48, 24));
  auto* to = new QLabel(frames);
  to->setObjectName("lblLoopTo");
  to->setGeometry(240, 60, 20, 24);
  m_frameNr[1] = Edit(frames, "txtFrameNr", 1, QRect(262, 60, 50, 24));
  auto* addRange = new QPushButton(frames);
  addRange->setObjectName("cmdAddRange");
  addRange->setGeometry(318, 60, 126, 24);
  m_list = new QListWidget(frames);
  m_list->setObjectName("lstFrames");
  // Each click toggles one row, so several entries can be marked and deleted together.
  m_list->setSelectionMode(QAbstractItemView::MultiSelection);
  m_list->setGeometry(154, 94, 158, 80);
  auto* del = new QPushButton(frames);
  del->setObjectName("cmdDel");
  del->setGeometry(318, 94, 126, 24);
  auto* frameLabel = new QLabel(frames);
  frameLabel->setObjectName("lblFrame");
  frameLabel->setGeometry(10, 182, 140, 20);
  m_maxFrame = new QLabel(frames);
  m_maxFrame->setObjectName("lblMaxFrame");
  m_maxFrame->setGeometry(154, 182, 100, 20);

  auto* delayFrame = new QGroupBox(widget.get());
  delayFrame->setObjectName("fraDelay");
  delayFrame->setGeometry(8, 222, 454, 62);
  m_delay = Edit(delayFrame, "txtDelay", std::nullopt, QRect(10, 26, 60, 24));
  auto* ms = new QLabel("[ms]", delayFrame);
  ms->setObjectName("lblDelayMs");
  ms->setGeometry(74, 26, 36, 24);
  m_slider = new qv::ui::CommonSlider(Qt::Horizontal, delayFrame);
  m_slider->setObjectName("hsbDelay");
  m_slider->setGeometry(114, 26, 330, 24);
  m_slider->SetMin(0);
  // The same limit that txtDelay_Change sets for typed values, so any accepted delay up to it has
  // a slider position.
  m_slider->SetMax(PlayForm::DELAY_MAX);
  m_slider->SetSmallChange(10);
  m_slider->SetLargeChange(100);

  auto* close = new QPushButton(widget.get());
  close->setObjectName("cmdClose");
  close->setGeometry(298, 292, 80, 28);
  auto* help = new QPushButton("?", widget.get());
  help->setObjectName("cmdHelp");
  help->setGeometry(382, 292, 80, 28);

  // Captions from the language texts.
  frames->setTitle(Text(167));
  const int modeTexts[3] = {19, 28, 21};
  for (int i = 0; i < 3; ++i) m_modes[static_cast<size_t>(i)]->setText(Text(modeTexts[i]));
  add->setText(Text(24));
  to->setText(Text(29));
  addRange->setText(Text(25));
  del->setText(Text(26));
  frameLabel->setText(Text(18));
  delayFrame->setTitle(Text(22));
  close->setText(Text(27));

  // Handlers.
  m_single->installEventFilter(new AsciiKeyFilter(m_single, [this](int16_t ascii) {
    m_model.txtSingle = m_single->text().toStdString();
    const int16_t passed = m_model.txtSingle_KeyPress(ascii);
    if (passed == 0) Sync();
    return passed;
  }));
  m_single->installEventFilter(new FocusHandler(m_single, m_focus, [this] {
    if (m_single == nullptr) return;  // the window goes
    m_model.txtSingle = m_single->text().toStdString();
    m_model.txtSingle_LostFocus();
    Sync();
  }));
  for (int i = 0; i < 2; ++i) {
    QLineEdit* edit = m_frameNr[static_cast<size_t>(i)];
    // No Sync is needed here, because the model's key procedure leaves the text of the two boxes
    // unchanged.
    edit->installEventFilter(new AsciiKeyFilter(edit, [this, edit, i](int16_t ascii) {
      m_model.txtFrameNr[static_cast<size_t>(i)] = edit->text().toStdString();
      return m_model.txtFrameNr_KeyPress(i, ascii);
    }));
    edit->installEventFilter(new FocusHandler(edit, m_focus, [this, edit, i] {
      if (m_frameNr[0] == nullptr) return;  // the window goes
      m_model.txtFrameNr[static_cast<size_t>(i)] = edit->text().toStdString();
      m_model.txtFrameNr_LostFocus(i);
    }));
  }
  // textChanged also fires for setText, so without the flag Sync would write its own text back
  // into the model.
  QObject::connect(m_single, &QLineEdit::textChanged, m_single, [this](const QString& text) {
    if (!m_syncing) m_model.txtSingle = text.toStdString();
  });
  for (int i = 0; i < 2; ++i) {
    QLineEdit* edit = m_frameNr[static_cast<size_t>(i)];
    QObject::connect(edit, &QLineEdit::textChanged, edit, [this, i](const QString& text) {
      if (!m_syncing) m_model.txtFrameNr[static_cast<size_t>(i)] = text.toStdString();
    });
    // Every change the operator makes, whatever made it, marks the box
    // edited.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [this, i] {
      if (!m_syncing) m_model.txtFrameNr_Change(i);
    });
  }
  m_delay->installEventFilter(
      new AsciiKeyFilter(m_delay, [this](int16_t ascii) { return m_model.txtDelay_KeyPress(ascii); }));
  // The empty function means that leaving the box does nothing: the delay is taken at each change
  // of the text.
  m_delay->installEventFilter(new FocusHandler(m_delay, m_focus, {}));
  QObject::connect(m_delay, &QLineEdit::textChanged, m_delay, [this](const QString& text) {
    if (m_syncing) return;
    m_model.txtDelay = text.toStdString();
    m_model.txtDelay_Change();
    // Shows a refused value's replacement at once: with 250 accepted last, the text 2500 turns
    // back into 250 while typing.
    Sync();
  });
  QObject::connect(m_slider, &qv::ui::CommonSlider::Scroll, m_slider, [this] {
    if (m_syncing) return;
    m_model.hsbDelay = m_slider->Value();
    m_model.hsbDelay_Scroll();
    Sync();
  });
  QObject::connect(m_slider, &qv::ui::CommonSlider::Change, m_slider, [this] {
    if (m_syncing) return;
    // Wraps the widget as the SliderControl the model expects, so that the model can correct the
    // position without knowing the widget's class.
    QtSliderControl slider(*m_slider);
    m_model.hsbDelay_Change(slider);
    Sync();
  });
  QObject::connect(m_slider, &qv::ui::CommonSlider::KeyDown, m_slider, [this](int key, int) {
    QtSliderControl slider(*m_slider);
    CorrectSlider::SliderKeyDown(static_cast<int16_t>(key), slider);
  });
  QObject::connect(add, &QPushButton::clicked, add, [this] {
    m_focus->RunWaiting();
    if (m_list == nullptr) return;  // a focus handler unloaded the dialog
    // Copied again after the waiting handler, so that the entry is made from what the box shows
    // now.
    m_model.txtSingle = m_single->text().toStdString();
    m_model.cmdAdd_Click();
    Sync();
  });
  QObject::connect(addRange, &QPushButton::clicked, addRange, [this] {
    m_focus->RunWaiting();
    if (m_list == nullptr) return;  // a focus handler unloaded the dialog
    for (size_t i = 0; i < 2; ++i) m_model.txtFrameNr[i] = m_frameNr[i]->text().toStdString();
    m_model.cmdAddRange_Click();
    Sync();
  });
  QObject::connect(del, &QPushButton::clicked, del, [this] {
    m_focus->RunWaiting();
    if (m_list == nullptr) return;  // a focus handler unloaded the dialog
    // The selection lives in the widget, so it is copied just before the delete. Row i here is row
    // i of lstFrames because Sync fills the list in that order; the double bound keeps the index
    // inside both.
    for (int i = 0; i < m_list->count() && i < static_cast<int>(m_model.lstFrames.size()); ++i)
      m_model.lstFrames[static_cast<size_t>(i)].selected = m_list->item(i)->isSelected();
    m_model.cmdDel_Click();
    Sync();
  });
  // Unloads from the event loop, after the click has been handled, so that the button is not taken
  // down inside its own signal.
  QObject::connect(close, &QPushButton::clicked, close, [this] { QTimer::singleShot(0, [this] { Unload(); }); });
  qv::ui::MarkCancelButton(*close);  // Esc closes the dialog
  QObject::connect(help, &QPushButton::clicked, help, [this] { m_model.cmdHelp_Click(); });
  return widget;
}

void frmPlay::OnLoad() {
  SetCaption(LangText(17));
  KGRAB::SetToolTips(PlayForm::TOOL_TIP_FORM);
  // The model fills its fields here, so Sync has to follow. On false the unloading waits for the
  // event loop and OnLoad can return first; the return also skips the placing of the window.
  if (!m_model.Form_Load()) {
    // No frame in the source (or the start-up runs): the dialog goes.
    QTimer::singleShot(0, [this] { Unload(); });
    return;
  }
  Sync();
  KGRAB::PlaceForm(*this, PlayForm::PLACE_NUMBER);
}

void frmPlay::OnUnload() {
  // Marks the dialog as not loaded. The model's entries are not touched, so they are still there
  // at the next opening.
  m_model.Form_Unload();
  ForgetWidgets();
}

// Writes the whole model to the widgets, whichever field changed. Does nothing before loading has
// got far enough or after ForgetWidgets, so handlers may call it without a test.
void frmPlay::Sync() {
  if (!IsLoaded() || m_list == nullptr) return;
  // Without this flag the new delay text would run its change handler, which calls Sync again from
  // within Sync.
  m_syncing = true;
  for (int i = 0; i < 3; ++i) m_modes[static_cast<size_t>(i)]->setChecked(m_model.optPlayMode[static_cast<size_t>(i)]);
  m_single->setText(QString::fromStdString(m_model.txtSingle));
  for (int i = 0; i < 2; ++i)
    m_frameNr[static_cast<size_t>(i)]->setText(QString::fromStdString(m_model.txtFrameNr[static_cast<size_t>(i)]));
  m_delay->setText(QString::fromStdString(m_model.txtDelay));
  m_slider->SetValue(m_model.hsbDelay);
  // The rows are built anew each time, so the widget's selection ends here.
  m_list->clear();
  for (const auto& entry : m_model.lstFrames) m_list->addItem(QString::fromStdString(entry.text));
  // The form's height is in rows of 200 twips, the platform list's row:
  // shown in rows of this list, within the frame above lblFrame.
  const int row = m_list->count() > 0 ? m_list->sizeHintForRow(0) : m_list->fontMetrics().height() + 2;
  // The added 100 is half a row and rounds to the nearest: 200 gives 300 / 200 = 1 row, 800 gives
  // 900 / 200 = 4. At least one row is shown.
  const int rows = std::max(1, (m_model.lstFramesHeight + 100) / kListRowTwips);
  // Four rows of 17 pixels with a frame of 1 take 4 * 17 + 2 = 70 pixels; rows of 24 would take 98
  // and are cut to 86, and the list scrolls.
  m_list->setFixedHeight(std::min(kListMaxPixels, rows * row + 2 * m_list->frameWidth()));
  m_maxFrame->setText(QString::fromStdString(m_model.lblMaxFrame));
  m_syncing = false;
}
