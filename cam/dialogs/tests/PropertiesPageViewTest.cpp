// "Camera Properties" offscreen through ShowDialog (127.0.116.50 on): the
// editors of the rows, their ranges and arrows, Apply and its messages, and
// the list rebuilt after an apply.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "SheetTestSupport.h"
#include "ValueEditors.h"

namespace {

using namespace qv::ui::testing;

// Parameters kept by the base class, and a table that may shrink after an
// apply.
struct ParameterCamera : DialogCamera {
  // Each parameter is added with its type and range before its value is set. The values are chosen
  // for the tests: "level" stands at its maximum, "gain" just below it, and "wide" at 4, which
  // NarrowWide puts outside the range.
  explicit ParameterCamera(QvGrabber* grabber) : DialogCamera(grabber, Limits()) {
    SetAutoParameterImplementation(true);
    AddParameter("char_value", PT_CHAR, -10L, 10L);
    AddParameter("level", PT_UCHAR, 0UL, 10UL);
    AddParameter("gain", PT_DOUBLE, 0.0, 10.0);
    AddParameter("label", PT_STRING);
    AddParameter("wide", PT_LONG, -5L, 5L);
    SetParameter("char_value", char{5});
    SetParameter("level", static_cast<unsigned char>(10));
    SetParameter("gain", 9.5);
    SetParameter("label", std::string("unchanged"));
    SetParameter("wide", 4L);
  }
  // The value of "wide" then lies outside its range.
  void NarrowWide() { SetParameterRange("wide", -5L, 3L); }
  // Static, because the constructor calls it for the base class's argument, before the object's
  // own members exist.
  static QvCameraLimits Limits() {
    QvCameraLimits l = DialogLimits(false, false, false);
    l.mMinExposureTime = 0;
    l.mMaxExposureTime = 1000;
    return l;
  }
  // Once shrunk, the list has two rows left: the exposure time and the first parameter.
  uint16_t GetParameterCount() const override { return shrunk ? 1 : QvCameraInterface::GetParameterCount(); }
  // The count shows whether an Apply got as far as the camera. The table shrinks before the base
  // class is called, so a list rebuilt afterwards already sees the smaller count.
  uint32_t OnApply(void* page) override {
    ++applies;
    if (shrinkOnApply) shrunk = true;
    return QvCameraInterface::OnApply(page);
  }
  bool shrinkOnApply = false;
  bool shrunk = false;
  int applies = 0;
};

// Runs the sheet on a ParameterCamera of its own in place of the base fixture's camera, which
// stays empty.
struct PropertiesView : SheetTest {
  // Connect replaces the grabber, so the parameter camera is constructed after it, on the new one.
  ParameterCamera& MakeParameters(const char* address) {
    Connect(address);
    camera.reset();
    parameters = std::make_unique<ParameterCamera>(grabber.get());
    parameters->SetSerialFreeForm(false);
    return *parameters;
  }
  // The parameter camera uses the grabber that the base class destroys, so it has to go first.
  void TearDown() override {
    parameters.reset();
    SheetTest::TearDown();
  }
  static bool SelectRow(QWidget* page, const QString& name) { return Select(page, QStringLiteral("1003"), name); }
  // Finds an editor and records a failure if it is missing or hidden. The test goes on after that,
  // and the result may be null.
  static QWidget* Editor(QWidget* page, const char* name) {
    auto* editor = FindAs<QWidget>(page, QString::fromLatin1(name));
    EXPECT_TRUE(editor != nullptr && editor->isVisibleTo(page)) << name;
    return editor;
  }
  // T has to match the parameter's type, such as char for PT_CHAR or long for PT_LONG. The value
  // starts at zero, so a read that writes nothing does not compare an undefined value.
  template <typename T>
  T Value(const char* name) {
    T value{};
    parameters->GetParameter(name, value);
    return value;
  }
  std::unique_ptr<ParameterCamera> parameters;
};

TEST_F(PropertiesView, EditedValuesAreWrittenAndRefusedOnesWriteNothing) {
  ParameterCamera& cam = MakeParameters("127.0.116.50");
  OnModal(QStringLiteral("QvPropertySheet"), [&](QDialog& dialog) {
    auto* apply = FindAs<QPushButton>(&dialog, QStringLiteral("ID_APPLY_NOW"));
    QWidget* page = ShowPage(dialog, QStringLiteral("Camera Properties"));
    // The first row's editor is shown.
    EXPECT_EQ(Text(page, QStringLiteral("1003")), QStringLiteral("Exposure Time (us)"));
    EXPECT_TRUE(SelectRow(page, QStringLiteral("char_value")));
    QWidget* integer = Editor(page, "IntegerPage");
    EXPECT_EQ(Text(integer, QStringLiteral("1009")), QStringLiteral("5"));
    EXPECT_EQ(Text(integer, QStringLiteral("1015")), QStringLiteral("-10"));
    EXPECT_EQ(Text(integer, QStringLiteral("1014")), QStringLiteral("10"));
    // Selecting a row fills the editor but must not count as an edit; Apply becomes available with
    // the first change of the text below.
    EXPECT_FALSE(apply->isEnabled());
    SetText(integer, QStringLiteral("1009"), QStringLiteral("-3"));
    EXPECT_TRUE(apply->isEnabled());
    Screenshot(&dialog, QStringLiteral("camera-properties"));
    Press(&dialog, QStringLiteral("ID_APPLY_NOW"));
    EXPECT_EQ(Value<char>("char_value"), -3);
    // The same position again, with the value read back.
    EXPECT_EQ(Text(page, QStringLiteral("1003")), QStringLiteral("char_value"));
    EXPECT_EQ(Text(integer, QStringLiteral("1009")), QStringLiteral("-3"));

    // Out of range: the message, nothing written.
    SetText(integer, QStringLiteral("1009"), QStringLiteral("11"));
    ExpectBox(QStringLiteral("Enter a whole number between -10 and 10."), 1);
    // Taken before the refused Apply: an unchanged count proves that the range check stopped it
    // before OnApply, not merely that the value stayed the same.
    const int applies = cam.applies;
    Press(&dialog, QStringLiteral("ID_APPLY_NOW"));
    EXPECT_EQ(cam.applies, applies);
    EXPECT_EQ(Value<char>("char_value"), -3);
    // A refused value keeps its row current: the next store still goes there.
    ExpectBox(QStringLiteral("Enter a whole number between -10 and 10."), 1);
    // Leaving a row stores its value, so the 11 is refused a second time. The signed editor stays
    // visible, whereas "level" would have shown the unsigned one.
    SelectRow(page, QStringLiteral("level"));
    EXPECT_TRUE(integer->isVisibleTo(page));
    SetText(integer, QStringLiteral("1009"), QStringLiteral("2"));
    // 2 lies within -10 to 10, so this store passes and the editor shows the value on its return
    // to the row.
    SelectRow(page, QStringLiteral("char_value"));
    EXPECT_EQ(Text(integer, QStringLiteral("1009")), QStringLiteral("2"));
    Press(&dialog, QStringLiteral("IDCANCEL"));
  });
  parameters->ShowDialog(nullptr);
}

TEST_F(PropertiesView, ArrowsStepWithinTheRange) {
  MakeParameters("127.0.116.51");
  OnModal(QStringLiteral("QvPropertySheet"), [&](QDialog& dialog) {
    QWidget* page = ShowPage(dialog, QStringLiteral("Camera Properties"));
    SelectRow(page, QStringLiteral("level"));
    QWidget* unsignedEditor = Editor(page, "UnsignedIntegerPage");
    // A step up from the maximum leaves 10 unchanged, and the step down then gives 9.
    Spin(unsignedEditor, "1012", 1);  // at the maximum 10
    EXPECT_EQ(Text(unsignedEditor, QStringLiteral("1009")), QStringLiteral("10"));
    Spin(unsignedEditor, "1012", -1);
    EXPECT_EQ(Text(unsignedEditor, QStringLiteral("1009")), QStringLiteral("9"));
    SelectRow(page, QStringLiteral("gain"));
    QWidget* doubleEditor = Editor(page, "DoublePage");
    EXPECT_EQ(Text(doubleEditor, QStringLiteral("1009")), QStringLiteral("9.5"));
    Spin(doubleEditor, "1012", 1);
    EXPECT_EQ(Text(doubleEditor, QStringLiteral("1009")), QStringLiteral("10"));
    Spin(doubleEditor, "1012", 1);
    EXPECT_EQ(Text(doubleEditor, QStringLiteral("1009")), QStringLiteral("10"));
    // A double above its range is refused with the range message of numbers.
    SetText(doubleEditor, QStringLiteral("1009"), QStringLiteral("10.5"));
    ExpectBox(QStringLiteral("Enter a number between 0 and 10."), 1);
    // Moving to another row triggers the check. 10.5 is refused, so the editor of "gain" stays
    // visible until a valid 10 replaces it.
    SelectRow(page, QStringLiteral("label"));
    EXPECT_TRUE(doubleEditor->isVisibleTo(page));
    SetText(doubleEditor, QStringLiteral("1009"), QStringLiteral("10"));
    SelectRow(page, QStringLiteral("gain"));
    // A text row has no editor; nothing writes it.
    SelectRow(page, QStringLiteral("label"));
    for (const char* editor :
         {"BooleanPage", "IntegerPage", "UnsignedIntegerPage", "DoublePage", "EnumerationPage", "TimerValuePage"})
      EXPECT_FALSE(FindAs<QWidget>(page, QString::fromLatin1(editor))->isVisibleTo(page)) << editor;
    Press(&dialog, QStringLiteral("IDOK"));
  });
  EXPECT_EQ(parameters->ShowDialog(nullptr), 0u);
  // The 9 was entered on a row left well before OK, so edits of earlier rows reach the camera
  // along with the current one.
  EXPECT_EQ(Value<unsigned char>("level"), 9);
  EXPECT_EQ(Value<double>("gain"), 10.0);
  EXPECT_EQ(Value<std::string>("label"), "unchanged");
}

// The editor of a row whose value lies outside its range shows that value,
// and the range check refuses it at the next store.
TEST_F(PropertiesView, AValueOutsideItsRangeIsShownAndRefused) {
  // The range shrinks to -5 to 3 before the sheet opens, while the stored 4 stays as it is.
  MakeParameters("127.0.116.52").NarrowWide();
  OnModal(QStringLiteral("QvPropertySheet"), [&](QDialog& dialog) {
    QWidget* page = ShowPage(dialog, QStringLiteral("Camera Properties"));
    // Both rows use the same integer editor, so the change of row has to replace the 5 of
    // "char_value" with the 4 of "wide". The 4 is shown as it is, not cut to 3.
    SelectRow(page, QStringLiteral("char_value"));
    SelectRow(page, QStringLiteral("wide"));
    QWidget* integer = Editor(page, "IntegerPage");
    EXPECT_EQ(Text(integer, QStringLiteral("1009")), QStringLiteral("4"));
    ExpectBox(QStringLiteral("Enter a whole number between -5 and 3."), 1);
    Press(&dialog, QStringLiteral("IDOK"));
    // A refusal keeps the sheet open after OK, so the value can be corrected; 3, the new upper
    // limit, then passes and closes it.
    EXPECT_TRUE(dialog.isVisible());
    SetText(integer, QStringLiteral("1009"), QStringLiteral("3"));
    Press(&dialog, QStringLiteral("IDOK"));
  });
  EXPECT_EQ(parameters->ShowDialog(nullptr), 0u);
  EXPECT_EQ(Value<long>("wide"), 3);
  EXPECT_EQ(Value<char>("char_value"), 5);
}

TEST_F(PropertiesView, ACameraRefusalShowsItsMessageAndAShorterListSelectsNothing) {
  ParameterCamera& cam = MakeParameters("127.0.116.53");
  OnModal(QStringLiteral("QvPropertySheet"), [&](QDialog& dialog) {
    QWidget* page = ShowPage(dialog, QStringLiteral("Camera Properties"));
    // The exposure row is current when the page opens, so its editor is there without selecting a
    // row.
    QWidget* exposure = Editor(page, "UnsignedIntegerPage");
    SetText(exposure, QStringLiteral("1009"), QStringLiteral("0"));
    // This is the camera's own message, not the editors' "Enter a whole number" text, so the 0 got
    // past the editor and was refused further on.
    ExpectBox(QStringLiteral("Invalid exposure time, must be between 0 and 1000."), 1);
    Press(&dialog, QStringLiteral("IDOK"));
    EXPECT_TRUE(dialog.isVisible());
    SetText(exposure, QStringLiteral("1009"), QStringLiteral("20"));
    SelectRow(page, QStringLiteral("wide"));
    SetText(Editor(page, "IntegerPage"), QStringLiteral("1009"), QStringLiteral("-1"));
    // Set just before Apply, because the full list is needed until then to reach "wide".
    cam.shrinkOnApply = true;
    Press(&dialog, QStringLiteral("ID_APPLY_NOW"));
    auto* list = FindAs<QListWidget>(page, QStringLiteral("1003"));
    EXPECT_EQ(list->count(), 2);
    // "wide" was the last parameter added, and its position no longer exists in a list of two. No
    // row is selected in its place, so no editor may stay visible either.
    EXPECT_EQ(list->currentRow(), -1);
    for (const char* editor : {"IntegerPage", "UnsignedIntegerPage"})
      EXPECT_FALSE(FindAs<QWidget>(page, QString::fromLatin1(editor))->isVisibleTo(page)) << editor;
    Press(&dialog, QStringLiteral("IDCANCEL"));
  });
  cam.ShowDialog(nullptr);
  uint32_t exposure = 0;
  cam.GetExposureTime(exposure);
  // Apply had already written the 20, so the Cancel that closes the sheet does not take it back.
  EXPECT_EQ(exposure, 20u);
}

// The sixth editor is made and placed with the others, though no row
// selects it: on a tick of its timer it shows its source's text, and hidden
// it stops the timer.
TEST_F(PropertiesView, TheTimerEditorShowsItsSourceAndStopsWhenHidden) {
  MakeParameters("127.0.116.54");
  // Declared outside the script, so the source outlives the sheet; the editor is given only a
  // pointer to it.
  struct Source : TimerValueSource {
    std::string GetText() const override { return "12:34:56"; }
  } source;
  OnModal(QStringLiteral("QvPropertySheet"), [&](QDialog& dialog) {
    QWidget* page = ShowPage(dialog, QStringLiteral("Camera Properties"));
    auto* timer = FindAs<TimerValuePage>(page, QStringLiteral("TimerValuePage"));
    ASSERT_NE(timer, nullptr);
    EXPECT_FALSE(timer->isVisibleTo(page));
    // The editor must cover exactly the rectangle of control 1010.
    EXPECT_EQ(timer->geometry(), FindAs<QWidget>(page, QStringLiteral("1010"))->geometry());
    auto* text = FindAs<QLineEdit>(timer, QStringLiteral("1009"));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isReadOnly());
    // Called directly, a tick without a source has to leave the text empty instead of using the
    // null pointer.
    timer->OnTimer();  // no source yet: nothing shown
    EXPECT_EQ(text->text(), QString());
    timer->m_textSource = &source;
    // With no other editor visible, the timer editor can be shown in the shared place without
    // overlapping one.
    SelectRow(page, QStringLiteral("label"));  // a row without an editor
    timer->show();
    timer->SetTimer(10);
    // The timer ticks every 10 ms; the wait of up to 2000 ms leaves room for a slow run and ends
    // as soon as the text appears.
    EXPECT_TRUE(WaitUntil([&] { return text->text() == QStringLiteral("12:34:56"); }, 2000));
    Screenshot(&dialog, QStringLiteral("camera-properties-timer-editor"));
    timer->hide();
    EXPECT_FALSE(timer->IsTimerActive());
    Press(&dialog, QStringLiteral("IDCANCEL"));
  });
  parameters->ShowDialog(nullptr);
}

}  // namespace
