/*
 * Connects the cross-hair model to a check box and two text boxes. Edits reach the model and
 * FramesState with each text change, without an OK button. Sync goes the other way and blocks the
 * text boxes' signals, so that showing a value does not count as typing it.
 */
#include "filters/frmXHair.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>

#include "filters/AsciiKeyFilter.h"

namespace {

// Leaving the length box takes the texts (its LostFocus).
class FocusOut : public QObject {
 public:
  // The parent owns the filter, so it lives as long as the text box it watches.
  FocusOut(QObject* parent, std::function<void()> handler) : QObject(parent), m_handler(std::move(handler)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusOut) m_handler();
    // The event is passed on, so the text box still does its own focus handling.
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> m_handler;
};

}  // namespace

frmXHair::frmXHair() : WidgetForm("frmXHair") {}

std::unique_ptr<QWidget> frmXHair::CreateWidget() {
  auto widget = std::make_unique<QWidget>();
  widget->setWindowFlag(Qt::Window);
  widget->setFixedSize(220, 110);
  m_check = new QCheckBox("cross-hair", widget.get());
  m_check->setObjectName("chkXHair");
  m_check->setGeometry(10, 8, 200, 24);
  QObject::connect(m_check, &QCheckBox::clicked, m_check, [this](bool checked) { m_model.chkXHair_Click(checked); });
  auto* lengthLabel = new QLabel("Length", widget.get());
  lengthLabel->setObjectName("lblLength");
  lengthLabel->setGeometry(10, 40, 80, 24);
  m_length = new QLineEdit(widget.get());
  m_length->setObjectName("txt_xHairLength");
  m_length->setGeometry(100, 40, 110, 24);
  auto* widthLabel = new QLabel("Width", widget.get());
  widthLabel->setObjectName("lblWidth");
  widthLabel->setGeometry(10, 72, 80, 24);
  m_width = new QLineEdit(widget.get());
  m_width->setObjectName("txt_xHairWidth");
  m_width->setGeometry(100, 72, 110, 24);
  m_length->installEventFilter(new AsciiKeyFilter(m_length, [this](int16_t ascii) {
    return m_model.txt_xHairLength_KeyPress(ascii);
  }));
  m_length->installEventFilter(new FocusOut(m_length, [this] { m_model.txt_xHairLength_LostFocus(); }));
  QObject::connect(m_length, &QLineEdit::textChanged, m_length, [this](const QString& text) {
    m_model.txt_xHairLength = text.toStdString();
    m_model.txt_xHairLength_Change();
    // Syncs only if the model limited the length, for example 900 to 572 in a 768 x 576 frame.
    // Setting the text after every key would move the cursor to the end.
    if (QString::fromStdString(m_model.txt_xHairLength) != text) Sync();
  });
  QObject::connect(m_width, &QLineEdit::textChanged, m_width, [this](const QString& text) {
    m_model.txt_xHairWidth = text.toStdString();
    m_model.txt_xHairWidth_Change();
  });
  return widget;
}

void frmXHair::OnLoad() {
  SetCaption("Cross-hair");
  // A fresh model brings back the design texts, so text left from an earlier opening cannot be
  // taken as a setting. Form_Load then puts stored values over them.
  m_model = XHairForm();
  m_model.Form_Load();
  Sync();
}

void frmXHair::OnUnload() {
  m_check = nullptr;
  m_length = nullptr;
  m_width = nullptr;
}

void frmXHair::Sync() {
  if (!IsLoaded() || m_check == nullptr) return;
  // Without the blockers, setText would run the change handlers again, and the length handler
  // could call Sync from within Sync. The check box needs none, as setChecked does not emit
  // clicked.
  const QSignalBlocker lengthQuiet(m_length), widthQuiet(m_width);
  m_check->setChecked(m_model.chkXHair);
  m_length->setText(QString::fromStdString(m_model.txt_xHairLength));
  m_width->setText(QString::fromStdString(m_model.txt_xHairWidth));
}
