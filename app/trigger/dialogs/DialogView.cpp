#include "dialogs/DialogView.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include "CommonSlider.h"
#include "ControlRef.h"
#include "VirtualKeys.h"

namespace {

using qv::ui::ControlWidgetTree;
constexpr int kTwips = qv::ui::ControlRef::TWIPS_PER_PIXEL;

QRect Pixels(const DialogModel::Control& c) { return ControlWidgetTree::Pixels(c.left, c.top, c.width, c.height); }

}  // namespace

DialogView::DialogView(DialogModel& model, DialogEvents& events, ControlMaker makeControl)
    : m_model(model), m_events(events) {
  setMouseTracking(true);
  Build(makeControl);
  Sync();
}

QWidget* DialogView::WidgetOf(const std::string& element) const { return m_tree.Widget(element); }

void DialogView::Build(ControlMaker& makeControl) {
  using Kind = DialogModel::Kind;
  for (const std::string& element : m_model.Names()) {
    const DialogModel::Control& c = m_model(element);
    QWidget* parent = m_tree.Container(c.parent);
    QWidget* widget = nullptr;
    switch (c.kind) {
      case Kind::Frame:
      case Kind::Button:
      case Kind::CheckBox:
      case Kind::Option:
      case Kind::TextBox:
      case Kind::Slider:
      case Kind::VerticalSlider:
        widget = ControlWidgetTree::Make(c.kind, parent);
        break;
      case Kind::Label:
      case Kind::Image:
        widget = ControlWidgetTree::Make(ControlWidgetTree::Kind::Label, parent);
        static_cast<QLabel*>(widget)->setWordWrap(c.kind == Kind::Label);
        // A picture box that shows another image's picture takes the focus
        // when it is clicked, so that it can lose it again.
        if (c.kind == Kind::Image && !c.picture.empty()) widget->setFocusPolicy(Qt::ClickFocus);
        break;
      case Kind::ComboBox: {
        auto* combo = new QComboBox(parent);
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        widget = combo;
        break;
      }
      case Kind::PictureBox:
      default:
        widget = new QWidget(parent);
        break;
      case Kind::Line: {
        auto* line = new QFrame(parent);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        widget = line;
        break;
      }
      case Kind::Control:
        if (makeControl) widget = makeControl(c, parent);
        if (widget == nullptr) widget = new QWidget(parent);
        break;
    }
    const auto [base, index] = DialogModel::Split(element);
    m_tree.Add(element, widget, QString::fromStdString(base), index.value_or(-1));
    Wire(element, widget);
  }
}

void DialogView::Wire(const std::string& element, QWidget* widget) {
  // A handler may unload the form and delete this view with it.
  QPointer<DialogView> self(this);
  if (auto* button = qobject_cast<QPushButton*>(widget)) {
    connect(button, &QPushButton::clicked, this, [this, self, element] {
      m_events.Click(element);
      if (self) After();
    });
  } else if (auto* check = qobject_cast<QCheckBox*>(widget)) {
    connect(check, &QCheckBox::clicked, this, [this, self, element](bool on) {
      m_model(element).value = on ? 1 : 0;
      m_events.Click(element);
      if (self) After();
    });
  } else if (auto* option = qobject_cast<QRadioButton*>(widget)) {
    connect(option, &QRadioButton::clicked, this, [this, self, element] {
      m_model(element).value = 1;
      m_events.Click(element);
      if (self) After();
    });
  } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
    connect(combo, &QComboBox::currentIndexChanged, this, [this, self, element, combo](int index) {
      if (m_syncing || index < 0) return;
      m_model(element).listIndex = index;
      m_model(element).caption = combo->itemText(index).toStdString();
      m_events.Click(element);
      if (self) After();
    });
    if (combo->lineEdit() != nullptr) {
      combo->lineEdit()->installEventFilter(this);
      m_tree.AddPart(combo->lineEdit(), element);
      connect(combo->lineEdit(), &QLineEdit::textEdited, this,
              [this, self, element](const QString& text) { m_model(element).caption = text.toStdString(); });
    }
  } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::textEdited, this,
            [this, self, element](const QString& text) { m_model(element).caption = text.toStdString(); });
  } else if (auto* slider = qobject_cast<qv::ui::CommonSlider*>(widget)) {
    const auto report = [this, self, element, slider](const char* event, int key, int shift) {
      if (m_syncing) return;
      m_model(element).value = slider->Value();
      m_events.SliderEvent(element, event, key, shift);
      if (self) After();
    };
    connect(slider, &qv::ui::CommonSlider::KeyDown, this, [report](int k, int s) { report("KeyDown", k, s); });
    connect(slider, &qv::ui::CommonSlider::KeyUp, this, [report](int k, int s) { report("KeyUp", k, s); });
    connect(slider, &qv::ui::CommonSlider::MouseDown, this,
            [report](int b, int s, double, double) { report("MouseDown", b, s); });
    connect(slider, &qv::ui::CommonSlider::MouseUp, this,
            [report](int b, int s, double, double) { report("MouseUp", b, s); });
    connect(slider, &qv::ui::CommonSlider::Scroll, this, [report] { report("Scroll", 0, 0); });
    connect(slider, &qv::ui::CommonSlider::Change, this, [report] { report("Change", 0, 0); });
  } else if (qobject_cast<QGroupBox*>(widget) != nullptr || m_model(element).kind == DialogModel::Kind::Image) {
    widget->setMouseTracking(true);
    widget->installEventFilter(this);
  }
}

bool DialogView::eventFilter(QObject* watched, QEvent* event) {
  const std::string* key = m_tree.KeyOf(watched);
  if (key == nullptr) return QWidget::eventFilter(watched, event);
  const std::string element = *key;
  QPointer<DialogView> self(this);
  switch (event->type()) {
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      const QString text = key->text();
      if (text.size() != 1) break;
      int16_t ascii = static_cast<int16_t>(text.at(0).unicode());
      if (ascii >= 128) break;
      m_events.KeyPress(element, ascii);
      if (!self) return true;
      After();
      if (ascii == 0) return true;
      break;
    }
    case QEvent::FocusIn:
      m_events.GotFocus(element);
      if (!self) return true;
      After();
      break;
    case QEvent::FocusOut:
      m_events.LostFocus(element);
      if (!self) return true;
      After();
      break;
    case QEvent::MouseMove:
      m_events.MouseMove(element);
      if (!self) return true;
      After();
      break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      const int button = qv::ui::MouseButtonCode(mouse->button());
      const int shift = qv::ui::ShiftState(mouse->modifiers());
      if (event->type() == QEvent::MouseButtonPress)
        m_events.MouseDown(element, button, shift);
      else
        m_events.MouseUp(element, button, shift);
      if (!self) return true;
      After();
      break;
    }
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

void DialogView::mouseMoveEvent(QMouseEvent* event) {
  m_events.MouseMove({});
  After();
  QWidget::mouseMoveEvent(event);
}

void DialogView::After() { Sync(); }

void DialogView::Sync() {
  m_syncing = true;
  for (const std::string& element : m_model.Names()) {
    DialogModel::Control& c = m_model(element);
    QWidget* w = WidgetOf(element);
    if (w == nullptr) continue;
    if (w->geometry() != Pixels(c)) w->setGeometry(Pixels(c));
    w->setEnabled(c.enabled);
    const QString caption = QString::fromStdString(c.caption);
    if (auto* frame = qobject_cast<QGroupBox*>(w)) {
      frame->setTitle(caption);
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
      if (c.kind == DialogModel::Kind::Label) label->setText(caption);
      if (c.kind == DialogModel::Kind::Image && !c.picture.empty()) {
        // A picture box shows the picture of the image it names.
        auto* image = qobject_cast<QLabel*>(WidgetOf(c.picture));
        const QPixmap picture = image != nullptr ? image->pixmap() : QPixmap();
        if (label->pixmap().cacheKey() != picture.cacheKey()) label->setPixmap(picture);
      }
    } else if (auto* check = qobject_cast<QCheckBox*>(w)) {
      check->setText(caption);
      check->setChecked(c.value != 0);
    } else if (auto* option = qobject_cast<QRadioButton*>(w)) {
      option->setText(caption);
      option->setChecked(c.value != 0);
    } else if (auto* button = qobject_cast<QPushButton*>(w)) {
      button->setText(caption);
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
      QStringList items;
      for (const auto& item : c.items) items << QString::fromStdString(item);
      QStringList shown;
      for (int i = 0; i < combo->count(); ++i) shown << combo->itemText(i);
      if (shown != items) {
        combo->clear();
        combo->addItems(items);
      }
      if (combo->currentIndex() != c.listIndex) combo->setCurrentIndex(c.listIndex);
      if (combo->currentText().toStdString() != c.caption) combo->setEditText(QString::fromStdString(c.caption));
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
      if (edit->text().toStdString() != c.caption) edit->setText(QString::fromStdString(c.caption));
      if (c.selStart >= 0) {
        const int start = std::min(c.selStart, static_cast<int32_t>(edit->text().size()));
        if (c.selLength > 0)
          edit->setSelection(start, c.selLength);
        else
          edit->setCursorPosition(start);
        c.selStart = -1;
      }
    } else if (auto* slider = qobject_cast<qv::ui::CommonSlider*>(w)) {
      ControlWidgetTree::SetSlider(*slider, c.min, c.max, c.smallChange, c.largeChange, c.value);
    }
    if (w->isHidden() == c.visible) w->setVisible(c.visible);
  }
  if (!m_model.caption.empty() || !windowTitle().isEmpty()) setWindowTitle(QString::fromStdString(m_model.caption));
  const QSize size(m_model.width / kTwips, m_model.height / kTwips);
  if (size.width() > 0 && size.height() > 0 && this->size() != size) resize(size);
  m_syncing = false;
}
