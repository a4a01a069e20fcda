#pragma once

// The offscreen test harness of the windows. UiTest installs
// ScriptedUiServices and a fresh XDG_CONFIG_HOME (so per-user values start
// empty) for each test, and checks at its end that every expected box,
// dialog and file dialog was used. The helpers reach controls by name
// (FindControl) and act as the user would; acting on a missing, disabled or
// hidden control fails the test and returns false. The test main
// (UiTestMain.cpp) makes the QApplication, on the offscreen platform unless
// QT_QPA_PLATFORM names another.

#include <gtest/gtest.h>

#include <QString>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "FormControls.h"
#include "ScriptedUiServices.h"

// Failures show texts as texts.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace qv::ui::testing {

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  void ExpectBox(const QString& text, int answer) { ui.ExpectBox(text, answer); }
  void OnModal(const QString& formName, ScriptedUiServices::Script script) { ui.OnModal(formName, std::move(script)); }

  ScriptedUiServices ui;
  std::filesystem::path configHome;

 private:
  std::optional<std::string> savedConfigHome_;
};

// The control's object; null (and a failure) when the form has none.
QObject* Find(QWidget* form, const QString& name, std::optional<int> index = std::nullopt);
template <typename T>
T* FindAs(QWidget* form, const QString& name, std::optional<int> index = std::nullopt) {
  T* object = qobject_cast<T*>(Find(form, name, index));
  if (object == nullptr) ADD_FAILURE() << name.toStdString() << " is not a " << T::staticMetaObject.className();
  return object;
}

// Clicks a button, or triggers a menu item.
bool Press(QWidget* form, const QString& name, std::optional<int> index = std::nullopt);
bool Trigger(QWidget* form, const QString& name);
// Sets the text of an edit (or anything with a "text" property).
bool SetText(QWidget* form, const QString& name, const QString& text);
// The text a control shows: edit, label, button, combo box, ...
QString Text(QWidget* form, const QString& name);
// Makes the item with this text current (combo box, list, tree).
bool Select(QWidget* form, const QString& name, const QString& item);
// Types `text` key by key into whatever control of `window` has the focus.
void Type(QWidget* window, const QString& text);
// A What's This click on the middle of the control.
bool WhatsThis(QWidget* form, const QString& name);

// The failures `body` reports, caught instead of failing the test (for
// tests of refusals).
std::vector<std::string> CapturedFailures(const std::function<void()>& body);

// Runs the event loop until `predicate` holds or `ms` have passed.
bool WaitUntil(const std::function<bool()>& predicate, int ms = 5000);

// Saves a PNG of the widget (grab()) as <name>.png in $QV_SCREENSHOT_DIR,
// else in screenshots/ of the current folder; returns its path, empty when
// it could not be written. A window larger than the available area of its
// screen fails the test.
QString Screenshot(QWidget* widget, const QString& name);

// The captions of the window's visible labels, buttons, check and option
// boxes and frames that do not fit their control (a label that wraps: its
// lines do not fit its height), each as "name: "text" needs N px, has M px";
// empty when all fit. Labels that cut their text themselves with "..."
// (ElidedLabel) and pictures are left out.
std::vector<std::string> CutCaptions(QWidget* window);

// The colours of the widget's palette that differ from the one the
// application gives such a widget, as "group/role"; empty when all agree.
std::vector<std::string> PaletteDifferences(const QWidget& widget);

}  // namespace qv::ui::testing
