/*
 * Gives form tests their fixture and the helpers that act as a user would. SetUp() installs the
 * scripted services and a temporary configuration folder, and TearDown() undoes both. The helpers
 * that act on a named control go through Find(), which reports a missing name itself, and those
 * that press, choose or enter text also ask Reachable(), so a test cannot work a control the user
 * could not. The remaining helpers capture failures, wait for a condition, and check captions,
 * window size and palettes.
 */
#include "UiTest.h"

#include <gtest/gtest-spi.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaEnum>
#include <QPalette>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QTextEdit>
#include <QThread>
#include <QTreeWidget>
#include <cstdlib>

#include "ElidedLabel.h"
#include "Environment.h"

namespace qv::ui::testing {

namespace {

std::string Quoted(const QString& name) { return "\"" + name.toStdString() + "\""; }

// A control the user can reach: the widget and all its containers up to the
// form are enabled and not hidden; for menu items the action itself.
bool Reachable(QWidget* form, const ControlRef& control, const QString& name) {
  if (QAction* action = control.Action(); action != nullptr && control.Widget() == nullptr) {
    if (!action->isEnabled() || !action->isVisible()) {
      ADD_FAILURE() << Quoted(name) << " is " << (action->isEnabled() ? "hidden" : "disabled");
      return false;
    }
    return true;
  }
  QWidget* widget = control.Widget();
  // isEnabled() is also false when a container is disabled, so this one check covers the whole
  // chain.
  if (!widget->isEnabled()) {
    ADD_FAILURE() << Quoted(name) << " is disabled";
    return false;
  }
  // isVisibleTo() tells whether the widget would show if the form did, so a form that was never
  // shown can be tested. The form itself is left out of this check.
  if (widget != form && !widget->isVisibleTo(form)) {
    ADD_FAILURE() << Quoted(name) << " is hidden";
    return false;
  }
  return true;
}

// Searches depth first: a child, then everything below it, then its next sibling. With equal texts
// the first in that order is returned; the parent itself is not compared.
QTreeWidgetItem* FindItem(QTreeWidgetItem* parent, const QString& text) {
  for (int i = 0; i < parent->childCount(); ++i) {
    QTreeWidgetItem* child = parent->child(i);
    if (child->text(0) == text) return child;
    if (QTreeWidgetItem* deeper = FindItem(child, text)) return deeper;
  }
  return nullptr;
}

}  // namespace

void UiTest::SetUp() {
  // From here on the program's boxes and dialogs come to this test's `ui` object, until TearDown()
  // takes it out again.
  qv::ui::SetUiServices(&ui);
  savedConfigHome_ = qv::platform::GetEnv("XDG_CONFIG_HOME");
  // mkdtemp() writes the folder's real name over the six X's, so it needs a string it may change.
  std::string pattern = (std::filesystem::temp_directory_path() / "qvui-XXXXXX").string();
  // A failure leaves SetUp() at once with `configHome` still empty, which TearDown() checks before
  // it removes anything.
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  configHome = pattern;
  ::setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
}

void UiTest::TearDown() {
  ui.VerifyAllUsed();
  qv::ui::SetUiServices(nullptr);
  // A variable that was not set before is unset again rather than left as an empty string.
  if (savedConfigHome_)
    ::setenv("XDG_CONFIG_HOME", savedConfigHome_->c_str(), 1);
  else
    ::unsetenv("XDG_CONFIG_HOME");
  std::error_code ec;
  // The error code overload does not throw for a file that cannot be removed, so the cleanup does
  // not upset the test's result.
  if (!configHome.empty()) std::filesystem::remove_all(configHome, ec);
}

// Adds the failure itself, with the form's name and any index, so callers just return when they
// get null.
QObject* Find(QWidget* form, const QString& name, std::optional<int> index) {
  const ControlRef control = FindControl(form, name, index);
  if (!control.IsValid()) {
    ADD_FAILURE() << FormName(form).toStdString() << " has no control " << Quoted(name)
                  << (index ? "(" + std::to_string(*index) + ")" : std::string());
    return nullptr;
  }
  return control.Object();
}

bool Press(QWidget* form, const QString& name, std::optional<int> index) {
  QObject* object = Find(form, name, index);
  if (object == nullptr) return false;
  const ControlRef control(object);
  if (!Reachable(form, control, name)) return false;
  if (auto* button = qobject_cast<QAbstractButton*>(object)) {
    // click() runs directly connected handlers before it returns, so a dialog they open has
    // already been answered by its script when Press() comes back.
    button->click();
    return true;
  }
  if (QAction* action = control.Action(); action != nullptr && control.Widget() == nullptr) {
    action->trigger();
    return true;
  }
  ADD_FAILURE() << Quoted(name) << " cannot be pressed";
  return false;
}

// Unlike Press(), accepts nothing but an action, so a button of the same name fails the test.
bool Trigger(QWidget* form, const QString& name) {
  QObject* object = Find(form, name);
  if (object == nullptr) return false;
  auto* action = qobject_cast<QAction*>(object);
  if (action == nullptr) {
    ADD_FAILURE() << Quoted(name) << " is not a menu item";
    return false;
  }
  if (!Reachable(form, ControlRef(object), name)) return false;
  action->trigger();
  return true;
}

bool SetText(QWidget* form, const QString& name, const QString& text) {
  QObject* object = Find(form, name);
  if (object == nullptr) return false;
  if (!Reachable(form, ControlRef(object), name)) return false;
  if (auto* edit = qobject_cast<QLineEdit*>(object)) {
    edit->setText(text);
    // setText() sends textChanged but not textEdited, which Qt keeps for the user's typing. It is
    // sent by hand so that handlers waiting for an edit run too.
    emit edit->textEdited(text);
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(object)) {
    plain->setPlainText(text);
  } else if (auto* rich = qobject_cast<QTextEdit*>(object)) {
    rich->setPlainText(text);
  } else if (auto* combo = qobject_cast<QComboBox*>(object); combo != nullptr && combo->isEditable()) {
    combo->setEditText(text);
  } else if (!object->setProperty("text", text)) {
    // Reached when setProperty() returns false, which it does for a class that declares no
    // writable text property. A plain combo box that is not editable ends here as well.
    ADD_FAILURE() << Quoted(name) << " takes no text";
    return false;
  }
  return true;
}

// Asks nothing about Reachable(), so the text of disabled and hidden controls can be read. Lists
// and trees give their current item's text, and an empty string when there is none.
QString Text(QWidget* form, const QString& name) {
  QObject* object = Find(form, name);
  if (object == nullptr) return {};
  if (auto* edit = qobject_cast<QLineEdit*>(object)) return edit->text();
  if (auto* label = qobject_cast<QLabel*>(object)) return label->text();
  if (auto* button = qobject_cast<QAbstractButton*>(object)) return button->text();
  if (auto* combo = qobject_cast<QComboBox*>(object)) return combo->currentText();
  if (auto* plain = qobject_cast<QPlainTextEdit*>(object)) return plain->toPlainText();
  if (auto* rich = qobject_cast<QTextEdit*>(object)) return rich->toPlainText();
  if (auto* frame = qobject_cast<QGroupBox*>(object)) return frame->title();
  if (auto* list = qobject_cast<QListWidget*>(object))
    return list->currentItem() ? list->currentItem()->text() : QString();
  if (auto* tree = qobject_cast<QTreeWidget*>(object))
    return tree->currentItem() ? tree->currentItem()->text(0) : QString();
  // For other classes the declared property is read; without one the invalid variant turns into an
  // empty string.
  return object->property("text").toString();
}

bool Select(QWidget* form, const QString& name, const QString& item) {
  QObject* object = Find(form, name);
  if (object == nullptr) return false;
  if (!Reachable(form, ControlRef(object), name)) return false;
  if (auto* combo = qobject_cast<QComboBox*>(object)) {
    const int index = combo->findText(item);
    if (index >= 0) {
      // Choosing the entry that is already current sends no change signal, and `activated`, which
      // Qt sends for the user's own choice, is not sent in any case.
      combo->setCurrentIndex(index);
      return true;
    }
  } else if (auto* list = qobject_cast<QListWidget*>(object)) {
    const auto found = list->findItems(item, Qt::MatchExactly);
    if (!found.isEmpty()) {
      list->setCurrentItem(found.first());
      return true;
    }
  } else if (auto* tree = qobject_cast<QTreeWidget*>(object)) {
    if (QTreeWidgetItem* found = FindItem(tree->invisibleRootItem(), item)) {
      tree->setCurrentItem(found);
      return true;
    }
  }
  // Reached both when the control lacks the item and when it is neither a combo box, a list nor a
  // tree.
  ADD_FAILURE() << Quoted(name) << " has no item " << Quoted(item);
  return false;
}

void Type(QWidget* window, const QString& text) {
  for (QChar c : text) {
    // Looked up anew for each character, since a handler may move the focus after a key. The
    // window itself gets the key when nothing has the focus.
    QWidget* target = window->window()->focusWidget();
    QTest::keyClick(target != nullptr ? target : window, c.toLatin1());
  }
}

bool WhatsThis(QWidget* form, const QString& name) {
  auto* widget = qobject_cast<QWidget*>(Find(form, name));
  if (widget == nullptr) return false;
  const QPoint centre = widget->rect().center();
  QHelpEvent event(QEvent::WhatsThis, centre, widget->mapToGlobal(centre));
  // Delivered straight to the widget and handled before the call returns, without entering the
  // What's This mode with its special cursor.
  QApplication::sendEvent(widget, &event);
  return true;
}

std::vector<std::string> CapturedFailures(const std::function<void()>& body) {
  ::testing::TestPartResultArray results;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
    // Failures raised here on this thread go into `results` instead of failing the running test;
    // those of other threads still count. The reporter's scope ends before the messages are read,
    // so later failures are reported normally again.
    body();
  }
  std::vector<std::string> messages;
  for (int i = 0; i < results.size(); ++i) messages.push_back(results.GetTestPartResult(i).message());
  return messages;
}

bool WaitUntil(const std::function<bool()>& predicate, int ms) {
  QDeadlineTimer deadline(ms);
  while (!predicate()) {
    // Asked once more after the deadline, because the last round of events may have met the
    // condition. With 0 ms the predicate is thus tried twice without handling events; a negative
    // time never expires.
    if (deadline.hasExpired()) return predicate();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // processEvents() returns at once when nothing is pending, and the short sleep keeps the loop
    // from taking a whole processor.
    QThread::msleep(1);
  }
  return true;
}

namespace {

// The room a caption needs and has in its control, in pixels; needs 0 when
// the control shows no caption of its own.
struct CaptionRoom {
  QString text;
  int needs = 0;
  int has = 0;
};

// Returns an empty room, needing 0, for whatever is not to be judged, and the caller's comparison
// lets that pass.
CaptionRoom RoomOf(QWidget* widget) {
  QStyle* style = widget->style();
  if (auto* label = qobject_cast<QLabel*>(widget)) {
    if (qobject_cast<qv::ui::ElidedLabel*>(label) != nullptr || label->text().isEmpty()) return {};
    if (!label->pixmap().isNull() || label->textFormat() == Qt::RichText) return {};
    // A wrapped caption grows downwards, so its height at the present width is compared;
    // single-line captions are compared by width.
    if (label->wordWrap()) return {label->text(), label->heightForWidth(label->width()), label->height()};
    return {label->text(), label->minimumSizeHint().width(), label->width()};
  }
  if (auto* box = qobject_cast<QGroupBox*>(widget)) {
    if (box->title().isEmpty()) return {};
    return {box->title(), box->minimumSizeHint().width(), box->width()};
  }
  if (qobject_cast<QCheckBox*>(widget) != nullptr || qobject_cast<QRadioButton*>(widget) != nullptr) {
    // Both classes derive from QAbstractButton, so the cast is valid whichever of the two matched.
    auto* button = static_cast<QAbstractButton*>(widget);
    if (button->text().isEmpty()) return {};
    return {button->text(), button->sizeHint().width(), button->width()};
  }
  if (auto* button = qobject_cast<QPushButton*>(widget)) {
    if (button->text().isEmpty() || !button->icon().isNull()) return {};
    // The text between the button's frame and margins (the style's least
    // width for a text button is not a cut).
    const int frame = 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
    const int margin = style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
    // TextShowMnemonic leaves the marking ampersand out of the measure: "&Save" is as wide as
    // "Save".
    const int text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text()).width();
    // With a text of 60, a margin of 4 and a frame of 2, the button needs 66: at 64 wide it is
    // reported, at 66 it is not.
    return {button->text(), text + margin + frame, button->width()};
  }
  return {};
}

}  // namespace

std::vector<std::string> CutCaptions(QWidget* window) {
  std::vector<std::string> cut;
  // Covers widgets at every depth below the window, but not the window itself.
  for (QWidget* widget : window->findChildren<QWidget*>()) {
    if (!widget->isVisibleTo(window)) continue;
    const CaptionRoom room = RoomOf(widget);
    if (room.needs <= room.has) continue;
    cut.push_back(widget->objectName().toStdString() + ": \"" + room.text.toStdString() + "\" needs " +
                  std::to_string(room.needs) + " px, has " + std::to_string(room.has) + " px");
  }
  return cut;
}

QString Screenshot(QWidget* widget, const QString& name) {
  const auto configured = qv::platform::GetEnv("QV_SCREENSHOT_DIR");
  // Without the variable the folder is relative to the working directory.
  const QString folder = configured ? QString::fromStdString(*configured) : QStringLiteral("screenshots");
  if (!QDir().mkpath(folder)) return {};
  const QString path = QDir(folder).absoluteFilePath(name + QStringLiteral(".png"));
  // A window larger than its screen's available area cannot be seen whole.
  const QScreen* screen = widget->screen();
  if (widget->isWindow() && screen != nullptr) {
    const QSize area = screen->availableGeometry().size();
    // Going over the area in one direction is enough to fail. The picture is still saved
    // afterwards, so the window can be looked at.
    if (widget->width() > area.width() || widget->height() > area.height())
      ADD_FAILURE() << name.toStdString() << ": the window is " << widget->width() << " x " << widget->height()
                    << " px, its screen's available area " << area.width() << " x " << area.height() << " px";
  }
  // grab() draws the widget into a pixmap rather than copying the screen, so windows lying over it
  // do not appear. A failed save gives an empty path.
  return widget->grab().save(path, "PNG") ? path : QString();
}

std::vector<std::string> PaletteDifferences(const QWidget& widget) {
  const QPalette own = widget.palette();
  // The application's palette for this widget's class, so a colour set for the whole class is no
  // difference.
  const QPalette system = QApplication::palette(&widget);
  const QMetaEnum roles = QMetaEnum::fromType<QPalette::ColorRole>();
  const QMetaEnum groups = QMetaEnum::fromType<QPalette::ColorGroup>();
  std::vector<std::string> differences;
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
      const auto r = static_cast<QPalette::ColorRole>(role);
      // Each difference is named by group and role: a changed base colour in the active state
      // gives "Active/Base".
      if (own.color(group, r) != system.color(group, r))
        differences.push_back(std::string(groups.valueToKey(group)) + "/" + roles.valueToKey(role));
    }
  }
  return differences;
}

}  // namespace qv::ui::testing
