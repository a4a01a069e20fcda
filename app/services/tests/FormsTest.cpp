/*
 * Tests window placement, reloading, titles and message boxes. FakeForm records calls where no
 * real window is needed, while SizedForm opens real Qt widgets for the checks on screen limits,
 * ownership and focus. Forms count in twips and Qt in pixels, at 15 twips to a pixel, so the tests
 * convert wherever the two meet. Message boxes go to scripted UI services, which need the expected
 * box announced before the code opens it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "AppState.h"
#include "forms/MessageBox.h"
#include "forms/PlaceForm.h"
#include "forms/Titles.h"
#include "forms/WidgetForm.h"
#include "ini/IniFile.h"
#include "testing/FakeForm.h"
#include "testing/FakeNeighbours.h"
#include "testing/ServicesFixture.h"

namespace {

constexpr const char* kMac = "00-50-C2-00-00-07";

class FormsTest : public ServicesFixture {
 protected:
  void SetUp() override {
    ServicesFixture::SetUp();
    // Text 292 is the piece put between a title and the camera name. The other texts carry their
    // own number, so a caption such as T75 shows which one was used.
    App().gaLangText[0][292] = " - Camera: ";
    for (int n : {75, 151, 183, 214, 225, 238, 253}) App().gaLangText[0][n] = "T" + std::to_string(n);
    App().gstrMainTitle = "  Tachyra ";
    // Camera names are stored under the MAC, so it has to be in place before a test writes a name
    // and expects to see it in a title.
    IniFile::WriteCameraMAC(kMac);
  }
};

TEST_F(FormsTest, PlaceFormLinesDialogsUpAtTheMainWindowsRightEdge) {
  FakeNeighbours fakes;
  FakeForm main("frmMain");
  main.left = 0;
  main.top = 1000;
  main.width = 12000;
  FakeForm dialog("frmCameraSelect");
  dialog.width = 3000;
  dialog.state = Form::vbMinimized;
  KGRAB::PlaceForm(dialog, 2);
  // The left edge is the main window's right edge less the dialog's width, 360, and 100 for each
  // placement number: 12000 - 3000 - 360 - 200 = 8440. The top is 400 below the main window's top.
  EXPECT_EQ(dialog.left, 8440);
  EXPECT_EQ(dialog.top, 1400);
  EXPECT_EQ(dialog.state, Form::vbNormal);
  KGRAB::PlaceForm(dialog, 0);
  EXPECT_EQ(dialog.left, 8640);

  fakes.trigger.width = 4000;
  fakes.trigger.widthWithPanel = 5000;
  FakeForm trigger("frmTrigger");
  trigger.width = 4000;
  KGRAB::PlaceForm(trigger, 4);
  EXPECT_EQ(trigger.left, 12000 - 5000 - 360 - 400);  // the width with the auto-save panel

  // Beside a maximized main window the dialog keeps its place, but a minimized one is still
  // restored.
  main.state = Form::vbMaximized;
  dialog.left = 77;
  dialog.top = 66;
  dialog.state = Form::vbMinimized;
  KGRAB::PlaceForm(dialog, 2);
  EXPECT_EQ(dialog.left, 77);
  EXPECT_EQ(dialog.top, 66);
  EXPECT_EQ(dialog.state, Form::vbNormal);
}

// A form whose window is a plain widget of a given size.
class SizedForm : public WidgetForm {
 public:
  SizedForm(const char* name, int width, int height) : WidgetForm(name), m_size(width, height) {}

 protected:
  // m_size gets its value after the WidgetForm constructor has ended, so the widget has to be made
  // later than construction; a virtual call from that constructor would not reach this override
  // anyway.
  std::unique_ptr<QWidget> CreateWidget() override {
    auto widget = std::make_unique<QWidget>(nullptr, Qt::Window);
    widget->resize(m_size);
    return widget;
  }

 private:
  QSize m_size;
};

TEST_F(FormsTest, APlacedDialogLiesOnTheScreenAndStaysAboveTheMainWindow) {
  FakeNeighbours fakes;
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  SizedForm main("frmMain", area.width() - 100, 300);
  main.Show(nullptr);
  main.SetLeft(area.left() * 15);
  main.SetTop((area.top() + 20) * 15);
  // Number 20 puts a window 2360 twips further left than the main window's
  // right edge less its width: a window almost as wide as the main window
  // would stand left of the screen.
  SizedForm loop("frmTestLoop", area.width() - 150, 200);
  loop.Show(&main);
  // The unlimited place would be the 50 pixels by which the main window is wider, less about 157
  // for 2360 twips, so roughly 107 pixels left of the screen area.
  KGRAB::PlaceForm(loop, 20);
  EXPECT_EQ(loop.Widget()->frameGeometry().left(), area.left());
  // The whole-number division gives 26 pixels for 400 twips.
  EXPECT_EQ(loop.Widget()->frameGeometry().top(), area.top() + 20 + 400 / 15);
  EXPECT_TRUE(area.contains(loop.Widget()->frameGeometry()));
  // The dialog is the main window's owned window.
  EXPECT_EQ(loop.Widget()->parentWidget(), main.Widget());
  EXPECT_EQ(loop.Widget()->windowType(), Qt::Dialog);
  // The window system stacks by the transient parent of the native windows, so the widget parent
  // alone would not show that the dialog stays above.
  EXPECT_EQ(loop.Widget()->windowHandle()->transientParent(), main.Widget()->windowHandle());
}

// Each coordinate a form is given keeps its window on the screen.
TEST_F(FormsTest, EachPlaceSetKeepsTheWindowOnTheScreen) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  SizedForm form("frmPlay", 400, 300);
  form.Show(nullptr);
  form.SetTop((area.top() + 10) * 15);
  form.SetLeft((area.left() - 50) * 15);
  EXPECT_EQ(form.Widget()->frameGeometry().left(), area.left());
  // Only 101 pixels would be left for a window 400 wide, so it is moved back until its right edge
  // meets the screen's.
  form.SetLeft((area.right() - 100) * 15);
  EXPECT_EQ(form.Widget()->frameGeometry().right(), area.right());
  form.SetTop((area.top() - 30) * 15);
  EXPECT_EQ(form.Widget()->frameGeometry().top(), area.top());
  form.SetTop((area.bottom() - 50) * 15);
  EXPECT_EQ(form.Widget()->frameGeometry().bottom(), area.bottom());
  // Setting the top must not disturb the left place set before.
  EXPECT_EQ(form.Widget()->frameGeometry().right(), area.right());
}

// A window the code renews while the operator works in another one opens
// behind it: the window worked in keeps the focus and the front; renewed
// while it is itself the window worked in, it comes back in front.
TEST_F(FormsTest, ARenewedWindowOpensBehindTheWindowWorkedIn) {
  FakeNeighbours fakes;
  SizedForm main("frmMain", 600, 400);
  main.Show(nullptr);
  SizedForm camera("frmCamera", 300, 200);
  camera.Show(&main);
  SizedForm factory("frmFactoryDefault", 300, 200);
  factory.Show(&main);
  factory.Widget()->activateWindow();
  // Activation goes through the window system and arrives later, so the test waits for it instead
  // of checking at once.
  ASSERT_TRUE(qv::ui::testing::WaitUntil([&] { return QApplication::activeWindow() == factory.Widget(); }));
  KGRAB::ReloadFormKeepPosition(camera, false, true);
  ASSERT_TRUE(camera.IsShown());
  // Gives a late activation of the renewed window the chance to arrive; without it the focus check
  // could pass too early.
  QApplication::processEvents();
  EXPECT_EQ(QApplication::activeWindow(), factory.Widget()) << "the factory window keeps the focus";
  EXPECT_TRUE(camera.Widget()->testAttribute(Qt::WA_ShowWithoutActivating));

  camera.Widget()->activateWindow();
  ASSERT_TRUE(qv::ui::testing::WaitUntil([&] { return QApplication::activeWindow() == camera.Widget(); }));
  KGRAB::ReloadFormKeepPosition(camera, false, true);
  ASSERT_TRUE(qv::ui::testing::WaitUntil([&] { return QApplication::activeWindow() == camera.Widget(); }))
      << "renewed while worked in, it is the window worked in again";
}

TEST_F(FormsTest, TitlesCarryTheCameraNameAndLeaveUnloadedFormsAlone) {
  FakeNeighbours fakes;
  FakeForm main("frmMain");
  FakeForm camera("frmCamera");
  // Created as not loaded: setting titles must neither load this form nor give it a caption.
  FakeForm about("frmAbout", false);
  FakeForm plot("frmPlot");
  FakeForm file("frmFile");
  fakes.files.fileDialogTitle = "Save";
  KGRAB::SetAllWindowTitles();
  EXPECT_EQ(main.caption, "Tachyra");
  EXPECT_EQ(camera.caption, "T75");
  EXPECT_EQ(plot.caption, "T225");
  EXPECT_EQ(file.caption, "Save");

  IniFile::WriteCameraName(kMac, "Left");
  EXPECT_EQ(fakes.camera.CameraName(), "Left");
  fakes.camera.colorMode = 1;
  KGRAB::SetAllWindowTitles();
  EXPECT_EQ(main.caption, "Tachyra - Camera: Left");
  EXPECT_EQ(camera.caption, "T75 - Camera: Left");
  // The plot window changes from text 225 to 214 once the color mode is 1.
  EXPECT_EQ(plot.caption, "T214 - Camera: Left");
  EXPECT_EQ(file.caption, "Save - Camera: Left");
  EXPECT_FALSE(about.loaded);
  EXPECT_EQ(about.caption, "");
  KGRAB::SetTitleFrmAbout();
  EXPECT_FALSE(about.loaded);
}

TEST_F(FormsTest, MessageBoxTitleGetsTheSuffixUnlessAnotherBoxIsOpen) {
  IniFile::WriteCameraName(kMac, "Left");
  ExpectBox("plain", 1);
  EXPECT_EQ(KGRAB::ShowMsgBox("plain", KGRAB::vbOKOnly, ""), 1);
  ExpectBox("question", 7);
  EXPECT_EQ(KGRAB::ShowMsgBox("question", KGRAB::vbYesNo + KGRAB::vbQuestion, "Tachyra"), 7);
  ASSERT_EQ(ui.Boxes().size(), 2u);
  // An empty title stays empty and gets no camera name.
  EXPECT_EQ(ui.Boxes()[0].title, "");
  EXPECT_EQ(ui.Boxes()[1].title, "Tachyra - Camera: Left");
  // vbYesNo is 4 and vbQuestion is 32.
  EXPECT_EQ(ui.Boxes()[1].style, 36u);
  EXPECT_FALSE(App().msgBoxOpen);
}

// Opens a second box from inside the first, as an event handler would.
class NestingUi : public qv::ui::testing::ScriptedUiServices {
 public:
  int MessageBox(QWidget* owner, const QString& text, const QString& title, uint32_t style) override {
    titles.push_back(title);
    // The inner box opens before the base class answers the outer one, so the titles are recorded
    // outer first but the announced boxes are used up inner first.
    if (text == "outer") KGRAB::ShowMsgBox("inner", 0, "Tachyra");
    return ScriptedUiServices::MessageBox(owner, text, title, style);
  }
  std::vector<QString> titles;
};

TEST_F(FormsTest, ABoxBelongsToTheWindowItAnswers) {
  FakeNeighbours fakes;
  SizedForm main("frmMain", 300, 200);
  SizedForm dialog("frmPlay", 200, 100);
  main.Show(nullptr);
  dialog.Show(&main);
  // The same question is asked once from each window; its owner has to follow the active window
  // and not be fixed to the main one.
  for (SizedForm* active : {&dialog, &main}) {
    active->Widget()->activateWindow();
    ASSERT_TRUE(qv::ui::testing::WaitUntil([&] { return QApplication::activeWindow() == active->Widget(); }));
    ExpectBox("a question", 6);
    KGRAB::ShowMsgBox("a question", KGRAB::vbYesNo, "");
  }
  ASSERT_EQ(ui.Boxes().size(), 2u);
  EXPECT_EQ(ui.Boxes()[0].owner, "frmPlay");
  EXPECT_EQ(ui.Boxes()[1].owner, "frmMain");
}

TEST_F(FormsTest, BoxOpenedDuringAnotherHasThePlainTitle) {
  IniFile::WriteCameraName(kMac, "Left");
  NestingUi nesting;
  nesting.ExpectBox("inner", 1);
  nesting.ExpectBox("outer", 1);
  qv::ui::SetUiServices(&nesting);
  KGRAB::ShowMsgBox("outer", 0, "Tachyra");
  // Put back before the checks, since `nesting` is a local object and the global pointer must not
  // outlive it.
  qv::ui::SetUiServices(&ui);
  EXPECT_EQ(nesting.titles, (std::vector<QString>{"Tachyra - Camera: Left", "Tachyra"}));
  nesting.VerifyAllUsed();
  EXPECT_FALSE(App().msgBoxOpen);
}

TEST_F(FormsTest, ReloadKeepsThePlace) {
  FakeForm main("frmMain");
  FakeForm gamma("frmGammaCorrection", false);
  KGRAB::ReloadFrmGammaCorrection();
  // A form that is not loaded is left alone; reloading must not open it.
  EXPECT_TRUE(gamma.calls.empty());
  gamma.loaded = true;
  gamma.left = 1500;
  gamma.top = 2400;
  KGRAB::ReloadFrmGammaCorrection();
  EXPECT_EQ(gamma.calls, (std::vector<std::string>{"Unload", "Load", "Show(frmMain)"}));
  EXPECT_EQ(gamma.left, 1500);
  EXPECT_EQ(gamma.top, 2400);
  gamma.calls.clear();
  // The first flag asks for the form to end up hidden. The second one, false further down, turns
  // the whole reload off even for a loaded form.
  KGRAB::ReloadFormKeepPosition(gamma, true, true);
  EXPECT_EQ(gamma.calls, (std::vector<std::string>{"Unload", "Load", "Hide"}));
  gamma.calls.clear();
  KGRAB::ReloadFormKeepPosition(gamma, false, false);
  EXPECT_TRUE(gamma.calls.empty());
  // A form loaded but not on the screen is renewed, not opened.
  KGRAB::ReloadFrmGammaCorrection();
  EXPECT_EQ(gamma.calls, (std::vector<std::string>{"Unload", "Load", "Hide"}));
}

}  // namespace
