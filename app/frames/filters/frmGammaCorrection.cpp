/*
 * Builds the gamma dialog and ties its widgets to the model. Typed text flows into the model as it
 * changes; Enter and OK make the model apply it, and Sync then shows the limited and formatted
 * result. The close button only unloads, so values already applied stay in force.
 */
#include "filters/frmGammaCorrection.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <cmath>

#include "AppState.h"
#include "DesktopKeys.h"
#include "filters/AsciiKeyFilter.h"
#include "forms/PlaceForm.h"

namespace {

// The picture box's fixed picture: the curves of gamma 0.5, 1 and 2.
QPixmap GammaCurves(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::white);
  QPainter painter(&pixmap);
  painter.setPen(Qt::gray);
  painter.drawRect(0, 0, size - 1, size - 1);
  for (double gamma : {0.5, 1.0, 2.0}) {
    painter.setPen(gamma == 1.0 ? Qt::black : Qt::darkBlue);
    // Each curve starts at the lower left, the point for input 0.
    QPointF last(0, size - 1);
    for (int x = 1; x < size; ++x) {
      // The same formula as the table, scaled to the picture. For gamma 2 and size 96, x = 24
      // gives about 47.7, which is then subtracted from 95 because painter rows grow downwards.
      const double y = std::pow(x / double(size - 1), 1 / gamma) * (size - 1);
      const QPointF next(x, size - 1 - y);
      painter.drawLine(last, next);
      last = next;
    }
  }
  return pixmap;
}

QString Text(int number) { return QString::fromStdString(LangText(number)); }

}  // namespace

frmGammaCorrection::frmGammaCorrection() : WidgetForm("frmGammaCorrection") {}

std::unique_ptr<QWidget> frmGammaCorrection::CreateWidget() {
  auto widget = std::make_unique<QWidget>();
  widget->setWindowFlag(Qt::Window);
  widget->setFixedSize(300, 150);
  auto* picture = new QLabel(widget.get());
  picture->setObjectName("picGamma");
  picture->setGeometry(10, 10, 96, 96);
  picture->setPixmap(GammaCurves(96));
  m_check = new QCheckBox(Text(GammaCorrectionForm::CHECK_TEXT), widget.get());
  m_check->setObjectName("chkGamma");
  m_check->setGeometry(120, 10, 170, 24);
  QObject::connect(m_check, &QCheckBox::clicked, m_check, [this](bool checked) { m_model.chkGamma_Click(checked); });
  auto* label = new QLabel(Text(GammaCorrectionForm::LABEL_TEXT), widget.get());
  label->setObjectName("lblGammaValue");
  label->setGeometry(120, 44, 100, 24);
  m_text = new QLineEdit(widget.get());
  m_text->setObjectName("txtGamma");
  m_text->setGeometry(224, 44, 66, 24);
  // The filter runs before the text box handles the key, so the copied text does not yet hold the
  // typed character. Enter needs Sync because applying rewrites the model's text; the returned 0
  // then drops the key.
  m_text->installEventFilter(new AsciiKeyFilter(m_text, [this](int16_t ascii) {
    m_model.txtGamma = m_text->text().toStdString();
    const int16_t passed = m_model.txtGamma_KeyPress(ascii);
    if (ascii == 13) Sync();
    return passed;
  }));
  // Also catches edits that bypass the character filter, such as a paste. When Sync sets the text,
  // this only writes the same text back.
  QObject::connect(m_text, &QLineEdit::textChanged, m_text,
                   [this](const QString& text) { m_model.txtGamma = text.toStdString(); });
  auto* ok = new QPushButton(Text(GammaCorrectionForm::OK_TEXT), widget.get());
  ok->setObjectName("cmdOK");
  ok->setGeometry(120, 110, 80, 28);
  // Sync shows what was really applied: a typed 9 comes back limited to 5.
  QObject::connect(ok, &QPushButton::clicked, ok, [this] {
    m_model.cmdOK_Click();
    Sync();
  });
  auto* close = new QPushButton(Text(GammaCorrectionForm::CLOSE_TEXT), widget.get());
  close->setObjectName("cmdClose");
  qv::ui::MarkCancelButton(*close);  // Esc closes the dialog
  close->setGeometry(210, 110, 80, 28);
  // Unloading waits for the event loop, so the button is not torn down inside its own click.
  QObject::connect(close, &QPushButton::clicked, close, [this] { QTimer::singleShot(0, [this] { Unload(); }); });
  return widget;
}

void frmGammaCorrection::OnLoad() {
  SetCaption(LangText(GammaCorrectionForm::CAPTION_TEXT));
  m_model.Form_Load();
  Sync();
  KGRAB::PlaceForm(*this, PLACE_NUMBER);
}

// Clears the loaded flag in FramesState and both widget pointers, after which Sync does nothing.
void frmGammaCorrection::OnUnload() {
  m_model.Form_Unload();
  m_check = nullptr;
  m_text = nullptr;
}

void frmGammaCorrection::Sync() {
  // Testing one pointer is enough, since both are set and cleared together.
  if (!IsLoaded() || m_check == nullptr) return;
  m_check->setChecked(m_model.chkGamma);
  m_text->setText(QString::fromStdString(m_model.txtGamma));
}
