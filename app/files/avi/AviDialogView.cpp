/*
 * Shows the dialog model in Qt widgets and carries the operator's actions back to it. Build makes
 * a widget for each name it lays out, Wire connects signals to the model's handlers, and Sync
 * copies the model's controls into the widgets. An action first writes its new value into the
 * model, then goes through Run, which calls the handler and ends with Sync. Because Sync itself
 * makes widgets emit signals, m_syncing marks them as echoes to be ignored.
 */
#include "avi/AviDialogView.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <algorithm>

#include "DesktopKeys.h"
#include "FocusHandlers.h"
#include "QtText.h"
#include "VirtualKeys.h"
#include "display/DisplayHelpers.h"

namespace {

using qv::ui::KeyAscii;
using qv::ui::Q;

}  // namespace

// The name is both the widget's object name and its key in m_widgets, and has to be that of a
// control in the model, where Sync looks it up. The parent owns the widget; the map only points to
// it.
template <typename T>
T* AviDialogView::Make(const char* name, QWidget* parent) {
  auto* widget = new T(parent);
  widget->setObjectName(name);
  m_widgets[name] = widget;
  return widget;
}

// Build must precede Wire, which uses the widgets, and the closing Sync needs both. The functions
// given to the model capture this view, so the model must not call them once the view is gone.
AviDialogView::AviDialogView(AviDialog& model, std::function<void()> close)
    : m_model(model), m_close(std::move(close)), m_focus(new qv::ui::FocusHandlers(this)) {
  qv::ui::UseDesktopKeys();
  Build();
  Wire();
  m_model.fillFrameList = [this] { KGRAB::FillFrameListBox(*lstFrames); };
  // repaint draws immediately, whereas update would wait for the event loop, which an export keeps
  // from running.
  m_model.redraw = [this] {
    Sync();
    repaint();
  };
  m_model.windowHandle = [this] { return static_cast<void*>(this); };
  m_model.selectAll = [this](int32_t mark) {
    QLineEdit* box = mark == 0 ? txtStart : txtStop;
    // Put off until the current event is done, since the mouse press that brought the focus would
    // otherwise set the cursor and undo the selection. With the box as context, nothing runs if it
    // has been destroyed meanwhile.
    QTimer::singleShot(0, box, &QLineEdit::selectAll);
  };
  m_model.setFileNameCaret = [this](int32_t position) {
    // The model counts positions from 1 and Qt from 0: position 7 puts the cursor after the sixth
    // character.
    QTimer::singleShot(0, txtAVIFileName, [this, position] { txtAVIFileName->setCursorPosition(position - 1); });
  };
  m_model.setFrameRateCaret = [this](int32_t position) {
    if (QLineEdit* edit = cmbFramerate->lineEdit()) edit->setCursorPosition(position);
  };
  m_model.pump = [this] {
    // The model's progress goes into the widgets before the events, painting among them, are
    // handled.
    Sync();
    QApplication::processEvents();
  };
  Sync();
}

// Lays the window out at fixed places. Texts, values, ranges and states are left to Sync; only
// what the model does not hold, such as the frame rate list, is set here.
void AviDialogView::Build() {
  resize(664, 532);
  auto* fraFile = Make<QGroupBox>("fraFile", this);
  fraFile->setGeometry(8, 6, 648, 62);
  Make<QLabel>("lblAVIFileName", fraFile)->setGeometry(10, 26, 92, 22);
  txtAVIFileName = Make<QLineEdit>("txtAVIFileName", fraFile);
  txtAVIFileName->setGeometry(104, 24, 404, 26);
  Make<QPushButton>("cmdAVIFileName", fraFile)->setGeometry(516, 22, 122, 30);

  auto* fraInput = Make<QGroupBox>("fraInput", this);
  fraInput->setGeometry(8, 74, 320, 312);
  auto* fraAviPictures = Make<QGroupBox>("fraAviPictures", fraInput);
  fraAviPictures->setGeometry(8, 22, 304, 196);
  Make<QRadioButton>("optLoop", fraAviPictures)->setGeometry(10, 24, 140, 24);
  Make<QRadioButton>("optList", fraAviPictures)->setGeometry(156, 24, 140, 24);
  txtStart = Make<QLineEdit>("txtStart", fraAviPictures);
  txtStart->setGeometry(10, 54, 92, 26);
  Make<QLabel>("lblTo", fraAviPictures)->setGeometry(108, 56, 42, 22);
  txtStop = Make<QLineEdit>("txtStop", fraAviPictures);
  txtStop->setGeometry(156, 54, 92, 26);
  lstFrames = Make<QListWidget>("lstFrames", fraAviPictures);
  lstFrames->setGeometry(10, 88, 284, 98);
  Make<QLabel>("lblUseInPercent", fraInput)->setGeometry(10, 232, 132, 22);
  sldPercent = Make<QSlider>("sldPercent", fraInput);
  sldPercent->setOrientation(Qt::Horizontal);
  sldPercent->setGeometry(146, 232, 110, 22);
  Make<QLabel>("lblPercent", fraInput)->setGeometry(262, 232, 52, 22);
  Make<QLabel>("lblFramerate", fraInput)->setGeometry(10, 270, 132, 22);
  cmbFramerate = Make<QComboBox>("cmbFramerate", fraInput);
  // Any rate can be typed; the list only offers common ones.
  cmbFramerate->setEditable(true);
  cmbFramerate->addItems({"5", "10", "15", "20", "25", "30"});
  cmbFramerate->setGeometry(146, 268, 80, 26);
  Make<QLabel>("lblAVIfps", fraInput)->setGeometry(232, 270, 80, 22);

  auto* fraAVI = Make<QGroupBox>("fraAVI", this);
  fraAVI->setGeometry(336, 74, 320, 96);
  Make<QCheckBox>("chkChangeDirection", fraAVI)->setGeometry(10, 20, 304, 24);
  Make<QCheckBox>("chkAusschnitt", fraAVI)->setGeometry(10, 44, 304, 24);
  Make<QCheckBox>("chkAviDisplay", fraAVI)->setGeometry(10, 68, 304, 24);

  auto* fraCODEC = Make<QGroupBox>("fraCODEC", this);
  fraCODEC->setGeometry(336, 176, 320, 210);
  // A plain container. Sync finds no matching type for it and sets only whether it is enabled and
  // visible.
  auto* picDefine = Make<QWidget>("picDefine", fraCODEC);
  picDefine->setGeometry(8, 18, 304, 188);
  Make<QLabel>("lblFrames", picDefine)->setGeometry(2, 0, 300, 20);
  const std::pair<const char*, const char*> rows[] = {{"lblWidthText", "lblWidth"},
                                                      {"lblHeightText", "lblHeight"},
                                                      {"lblBitsPerPixelText", "lblbpp"},
                                                      {"lblDurationText", "lblDuration"},
                                                      {"lblFourCCText", "lblCodecFourCC"},
                                                      {"lblQualityText", "lblQuality"}};
  // Six rows of 19 from 20 leave y at 134. The description then sits at 136 and the button at 158,
  // ending exactly at the container's height of 188; a further row would need a taller container.
  int y = 20;
  for (const auto& [caption, value] : rows) {
    Make<QLabel>(caption, picDefine)->setGeometry(2, y, 140, 19);
    Make<QLabel>(value, picDefine)->setGeometry(146, y, 156, 19);
    y += 19;
  }
  Make<QLabel>("lblDescription", picDefine)->setGeometry(2, y + 2, 300, 20);
  Make<QPushButton>("cmdCompressor", picDefine)->setGeometry(2, y + 24, 160, 30);

  auto* fraStatus = Make<QGroupBox>("fraStatus", this);
  fraStatus->setGeometry(8, 392, 648, 88);
  auto* picStatus = Make<QWidget>("picStatus", fraStatus);
  picStatus->setGeometry(8, 20, 632, 62);
  Make<QLabel>("lblProgress", picStatus)->setGeometry(2, 2, 628, 22);
  Make<QLabel>("lblEstimatedTime", picStatus)->setGeometry(2, 32, 110, 22);
  Make<QLabel>("lblTimeLeft", picStatus)->setGeometry(114, 32, 90, 22);
  auto* pgbAVI = Make<QProgressBar>("pgbAVI", picStatus);
  pgbAVI->setTextVisible(false);
  pgbAVI->setGeometry(210, 30, 418, 26);

  Make<QPushButton>("cmdStart", this)->setGeometry(8, 490, 120, 32);
  Make<QPushButton>("cmdCancel", this)->setGeometry(136, 490, 120, 32);
  Make<QPushButton>("cmdPlayAvi", this)->setGeometry(264, 490, 120, 32);
  Make<QPushButton>("cmdClose", this)->setGeometry(536, 490, 120, 32);
}

// The way an operator's action reaches the model. The waiting focus handlers run first, so that a
// range box just left is taken before the button's own handler. They may destroy the view, hence
// the check of alive before any member is read. m_depth counts the handlers in progress: it
// exceeds 1 when the export pumps events and another handler runs inside cmdStart_Click.
void AviDialogView::Run(const std::function<void()>& handler) {
  const QPointer<AviDialogView> alive(this);
  m_focus->RunWaiting();  // the focus handlers of a click come before it
  if (!alive || m_syncing) return;
  ++m_depth;
  handler();
  --m_depth;
  Sync();
}

void AviDialogView::Wire() {
  // These boxes need events that have no suitable signal: gaining and losing the focus, and keys
  // before the widget acts on them.
  for (QWidget* box : {static_cast<QWidget*>(txtAVIFileName), static_cast<QWidget*>(txtStart),
                       static_cast<QWidget*>(txtStop), static_cast<QWidget*>(cmbFramerate),
                       static_cast<QWidget*>(sldPercent)})
    box->installEventFilter(this);
  // Texts, also those set from outside, reach the model.
  for (QLineEdit* box : {txtAVIFileName, txtStart, txtStop}) {
    const std::string name = box->objectName().toStdString();
    // textChanged also comes when Sync sets the text. That does no harm, as the text then equals
    // the model's.
    connect(box, &QLineEdit::textChanged, this,
            [this, name](const QString& text) { m_model.c(name).caption = text.toStdString(); });
  }
  // Every change of a range box's text, whatever made it, marks the box
  // edited (the text first: the edit is signalled before the change).
  for (QLineEdit* box : {txtStart, txtStop}) {
    const int16_t mark = box == txtStart ? 0 : 1;
    const std::string name = box->objectName().toStdString();
    // textEdited comes only from the operator and not from setText, so Sync never marks a box as
    // edited. The caption must be in the model before Run, whose closing Sync would otherwise
    // write the old text back over the typing.
    connect(box, &QLineEdit::textEdited, this, [this, mark, name](const QString& text) {
      m_model.c(name).caption = text.toStdString();
      Run([this, mark] { m_model.txtRange_Change(mark); });
    });
  }
  // The casts here and in the two helpers below are unchecked, so the name must belong to a widget
  // that Build made with that type; an unknown name throws.
  auto button = [this](const char* name, void (AviDialog::*handler)()) {
    connect(static_cast<QPushButton*>(m_widgets.at(name)), &QPushButton::clicked, this,
            [this, handler] { Run([this, handler] { (m_model.*handler)(); }); });
  };
  button("cmdStart", &AviDialog::cmdStart_Click);
  // Esc: the export's Cancel while one runs, else Close.
  for (const char* name : {"cmdCancel", "cmdClose"}) qv::ui::MarkCancelButton(*static_cast<QPushButton*>(m_widgets.at(name)));
  button("cmdCancel", &AviDialog::cmdCancel_Click);
  button("cmdClose", &AviDialog::cmdClose_Click);
  button("cmdCompressor", &AviDialog::cmdCompressor_Click);
  button("cmdAVIFileName", &AviDialog::cmdAVIFileName_Click);
  button("cmdPlayAvi", &AviDialog::cmdPlayAvi_Click);
  // The new state is stored before the handler runs, because the handler reads it from the model.
  // clicked is not emitted by setChecked, so Sync does not set this off.
  auto check = [this](const char* name, void (AviDialog::*handler)()) {
    const std::string control = name;
    connect(static_cast<QCheckBox*>(m_widgets.at(name)), &QCheckBox::clicked, this,
            [this, control, handler](bool on) {
              if (m_syncing) return;
              m_model.c(control).value = on ? 1 : 0;
              Run([this, handler] { (m_model.*handler)(); });
            });
  };
  check("chkAusschnitt", &AviDialog::chkAusschnitt_Click);
  check("chkAviDisplay", &AviDialog::chkAviDisplay_Click);
  check("chkChangeDirection", &AviDialog::chkChangeDirection_Click);
  // No value is stored here: both option handlers set the two buttons' values themselves, and the
  // Sync after them shows the pair.
  auto option = [this](const char* name, void (AviDialog::*handler)()) {
    connect(static_cast<QRadioButton*>(m_widgets.at(name)), &QRadioButton::clicked, this,
            [this, handler] { Run([this, handler] { (m_model.*handler)(); }); });
  };
  option("optLoop", &AviDialog::optLoop_Click);
  option("optList", &AviDialog::optList_Click);
  connect(cmbFramerate, &QComboBox::editTextChanged, this, [this](const QString& text) {
    // setEditText in Sync emits this signal too. Without the test the echo would be taken for
    // typing.
    if (m_syncing) return;
    m_model.c("cmbFramerate").caption = text.toStdString();
    Run([this] { m_model.cmbFramerate_Change(); });
  });
  // activated comes only from a choice by the operator, even when the same entry is chosen again.
  // The entry's text is taken by its index, independent of what the edit line shows at that
  // moment.
  connect(cmbFramerate, &QComboBox::activated, this, [this](int index) {
    m_model.c("cmbFramerate").caption = cmbFramerate->itemText(index).toStdString();
    Run([this] { m_model.cmbFramerate_Click(); });
  });
  connect(sldPercent, &QSlider::valueChanged, this, [this](int value) {
    // Setting the range in Sync can move the slider and emit a passing value, which must not
    // overwrite the model's.
    if (m_syncing) return;
    m_model.c("sldPercent").value = value;
    Run([this] { m_model.sldPercent_Change(); });
  });
  // Comes only while the operator drags the handle, and goes to the handler without the correction
  // that valueChanged leads to.
  connect(sldPercent, &QSlider::sliderMoved, this, [this](int value) {
    if (m_syncing) return;
    m_model.c("sldPercent").value = value;
    Run([this] { m_model.sldPercent_Scroll(); });
  });
}

// Watches the boxes for focus and key events. Focus events are passed on to the widget in each
// case; a key is held back only when a range box's handler has swallowed it.
bool AviDialogView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
    const bool in = event->type() == QEvent::FocusIn;
    auto handle = [this, event](std::function<void()> handler) {
      // The focus handlers go through m_focus, which can keep them waiting; Run catches up on them
      // before the next action's handler.
      m_focus->Handle(*event, [this, handler = std::move(handler)] { Run(handler); });
    };
    if (in && watched == txtStart) handle([this] { m_model.txtRange_GotFocus(0); });
    if (in && watched == txtStop) handle([this] { m_model.txtRange_GotFocus(1); });
    if (in && watched == txtAVIFileName) handle([this] { m_model.txtAVIFileName_GotFocus(); });
    if (!in && watched == txtStart) handle([this] { m_model.txtRange_LostFocus(0); });
    if (!in && watched == txtStop) handle([this] { m_model.txtRange_LostFocus(1); });
    if (!in && watched == cmbFramerate) handle([this] { m_model.cmbFramerate_LostFocus(); });
  } else if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == sldPercent) {
      const int16_t code = qv::ui::VirtualKeyCode(*key);
      Run([this, code] { m_model.sldPercent_KeyDown(code); });
      // The model has seen the key first; the slider still gets it and moves in its own way.
      return false;
    }
    if (watched != txtStart && watched != txtStop) return false;
    int16_t ascii = KeyAscii(*key);
    // Has to be tested before the handler, since 0 afterwards means swallowed: without this line
    // the arrow keys would be held back from the box.
    if (ascii == 0) return false;  // arrows and the like move the cursor
    const int16_t mark = watched == txtStart ? 0 : 1;
    // Run calls the handler before it returns, so the reference to the local ascii is valid and
    // its changed value can be read below. Enter in txtStart comes back as 0 and goes no further.
    Run([this, mark, &ascii] { m_model.txtRange_KeyPress(mark, ascii); });
    return ascii == 0;  // a swallowed key is not typed
  }
  return false;
}

void AviDialogView::closeEvent(QCloseEvent* event) {
  // The form decides: it stays while an export writes.
  event->ignore();
  // Comes last, and nothing of the view is used after it.
  if (m_close) m_close();
}

// Copies the model into the widgets, one way only. The flag stops a nested call and tells the
// signal handlers that the change is not the operator's. A widget name without a control in the
// model would throw here.
void AviDialogView::Sync() {
  if (m_syncing) return;
  m_syncing = true;
  setWindowTitle(Q(m_model.caption));
  for (const auto& [name, widget] : m_widgets) {
    const AviControl& c = m_model.c(name);
    widget->setEnabled(c.enabled);
    widget->setVisible(c.visible);
    if (auto* box = qobject_cast<QLineEdit*>(widget)) {
      // Set only when different, because setText moves the cursor to the end and drops the
      // selection, which would disturb the operator on each key.
      if (box->text() != Q(c.caption)) box->setText(Q(c.caption));
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
      // The same holds for the edit line of the combo box.
      if (combo->currentText() != Q(c.caption)) combo->setEditText(Q(c.caption));
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
      label->setText(Q(c.caption));
    } else if (auto* check = qobject_cast<QCheckBox*>(widget)) {
      check->setText(Q(c.caption));
      check->setChecked(c.value != 0);
    } else if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
      radio->setText(Q(c.caption));
      // Qt does not let the checked button of an exclusive group be unchecked directly. The
      // exclusiveness is lifted while the model's value is set, and then restored for the
      // operator's clicks.
      radio->setAutoExclusive(false);
      radio->setChecked(c.value != 0);
      radio->setAutoExclusive(true);
    } else if (auto* push = qobject_cast<QPushButton*>(widget)) {
      push->setText(Q(c.caption));
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
      group->setTitle(Q(c.caption));
    } else if (auto* slider = qobject_cast<QSlider*>(widget)) {
      // The range comes first, because setValue limits to the range in force: with a new slider's
      // 0 to 99, a value of 100 would end up as 99.
      slider->setRange(c.min, c.max);
      slider->setValue(c.value);
    } else if (auto* bar = qobject_cast<QProgressBar*>(widget)) {
      // The export sets minimum and maximum one after the other, so the minimum can be the larger
      // one for a moment. std::clamp requires its lower bound not to exceed the upper.
      const int high = std::max(c.min, c.max);
      bar->setRange(c.min, high);
      // A progress bar ignores a value outside its range, so the value is limited to the nearest
      // end to keep the bar moving.
      bar->setValue(std::clamp(c.value, c.min, high));
    }
  }
  m_syncing = false;
}
