// Message boxes by style, the scripted services' answers and refusals, file
// dialog filters and flags, and owner handles.

#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>

#include "FileDialogBuilder.h"
#include "FileFilter.h"
#include "MessageBoxStyle.h"
#include <QFontMetrics>

#include "StyledMessageBox.h"
#include "UiApplication.h"
#include "UiTest.h"

namespace {

using qv::ui::MessageBoxStyle;
using qv::ui::StyledMessageBox;

// One row of the style table: a style number, the result codes of its buttons in the order they
// stand, the code the default button gives and the code Escape gives. The test checks the same row
// against the style's own arithmetic and against a real box, so both must change together.
struct StyleCase {
  uint32_t style;
  std::vector<int> buttons;
  int defaultResult;
  int escapeResult;  // 0: Escape does nothing
};

TEST(MessageBoxStyleTest, ButtonsDefaultEscapeAndResultOfEveryStyle) {
  // A style is a sum of parts: the low part picks the button set, 256 or 512 moves the default to
  // the second or third button, and 16 to 64 pick the icon. Style 3 + 256 = 259 thus has the
  // buttons 6, 7, 2, the default 7 and Escape giving 2. Escape has a result only where the set
  // holds Cancel (2) or nothing but OK (1); the other sets make the user choose.
  const std::vector<StyleCase> cases = {
      {0, {1}, 1, 1},
      {1, {1, 2}, 1, 2},
      {2, {3, 4, 5}, 3, 0},
      {3, {6, 7, 2}, 6, 2},
      {4, {6, 7}, 6, 0},
      {5, {4, 2}, 4, 2},
      {0 + 256, {1}, 1, 1},  // no second button: the first is the default
      {1 + 256, {1, 2}, 2, 2},
      {2 + 256, {3, 4, 5}, 4, 0},
      {3 + 256, {6, 7, 2}, 7, 2},
      {4 + 256, {6, 7}, 7, 0},
      {5 + 256, {4, 2}, 2, 2},
      {2 + 512, {3, 4, 5}, 5, 0},
      {3 + 512, {6, 7, 2}, 2, 2},
      {4 + 512, {6, 7}, 6, 0},  // no third button
      {4 + 48, {6, 7}, 6, 0},   // the icon changes no button
  };
  for (const StyleCase& c : cases) {
    SCOPED_TRACE("style " + std::to_string(c.style));
    const MessageBoxStyle style(c.style);
    EXPECT_EQ(style.Buttons(), c.buttons);
    EXPECT_EQ(style.DefaultResult(), c.defaultResult);
    EXPECT_EQ(style.EscapeResult(), c.escapeResult);

    StyledMessageBox box(nullptr, "text", "title", c.style);
    // A wrong count ends the test here, before the buttons are looked up by their results. The
    // cast matches Qt's signed list size to the vector's unsigned one.
    ASSERT_EQ(box.buttons().size(), static_cast<qsizetype>(c.buttons.size()));
    EXPECT_EQ(box.defaultButton(), box.ButtonFor(c.defaultResult));
    // The box is not run modally: the key goes straight to the widget and the outcome is read from
    // Result(). Where Escape does nothing, Result() stays 0, the value for no answer yet.
    QTest::keyClick(&box, Qt::Key_Escape);
    EXPECT_EQ(box.Result(), c.escapeResult);

    for (int result : c.buttons) {
      // Each button gets a box of its own, since an answered box keeps its result and the one
      // above has already had its Escape.
      StyledMessageBox pressed(nullptr, "text", "title", c.style);
      ASSERT_NE(pressed.ButtonFor(result), nullptr) << result;
      pressed.ButtonFor(result)->click();
      EXPECT_EQ(pressed.Result(), result);
    }
  }
}

TEST(MessageBoxStyleTest, IconsAndTheCloseBox) {
  EXPECT_EQ(StyledMessageBox(nullptr, "", "", 16).icon(), QMessageBox::Critical);
  EXPECT_EQ(StyledMessageBox(nullptr, "", "", 32).icon(), QMessageBox::Question);
  // The icon is read apart from the button set: 48 + 4 is a warning with Yes and No.
  EXPECT_EQ(StyledMessageBox(nullptr, "", "", 48 + 4).icon(), QMessageBox::Warning);
  EXPECT_EQ(StyledMessageBox(nullptr, "", "", 64).icon(), QMessageBox::Information);
  EXPECT_EQ(StyledMessageBox(nullptr, "", "", 0).icon(), QMessageBox::NoIcon);

  // The title bar's close box follows the Escape rule: style 4 has no Cancel to stand for it, so
  // close() returns false and the box stays open without an answer, while style 3 closes with
  // Cancel.
  StyledMessageBox yesNo(nullptr, "", "", MessageBoxStyle::MB_YESNO);
  yesNo.show();
  EXPECT_FALSE(yesNo.close());  // refused: no Cancel
  EXPECT_TRUE(yesNo.isVisible());
  EXPECT_EQ(yesNo.Result(), 0);
  StyledMessageBox yesNoCancel(nullptr, "", "", MessageBoxStyle::MB_YESNOCANCEL);
  yesNoCancel.show();
  yesNoCancel.close();
  EXPECT_FALSE(yesNoCancel.isVisible());
  EXPECT_EQ(yesNoCancel.Result(), MessageBoxStyle::IDCANCEL);
}

// A box with a short text is still as wide as its title and the frame's
// buttons beside it, so the title is not cut.
TEST(MessageBoxStyleTest, AShortTextLeavesRoomForTheWholeTitle) {
  const QString title = "Tachyra - a camera with a rather long name 00-50-C2-10-00-01";
  StyledMessageBox box(nullptr, "There are no frames to export.", title, 0);
  box.show();
  // The title is measured in the box's own font, and TITLE_FRAME_ROOM comes on top for what the
  // frame puts beside it.
  const int titleWidth = QFontMetrics(box.font()).horizontalAdvance(title);
  EXPECT_GE(box.width(), titleWidth + StyledMessageBox::TITLE_FRAME_ROOM);
  StyledMessageBox untitled(nullptr, "There are no frames to export.", "", 0);
  untitled.show();
  // The counter-check: the same text without a title stays narrower than the title alone, so the
  // width above came from the title and not from the text.
  EXPECT_LT(untitled.width(), titleWidth) << "an empty title asks for nothing";
}

// The fixture scripts what Ui() answers, through ExpectBox, OnModal and the queues of ui, and
// records what was asked. Tests written with plain TEST get real dialogs from the same Ui()
// instead.
class ScriptedServicesTest : public qv::ui::testing::UiTest {};

TEST_F(ScriptedServicesTest, BoxesAreRecordedAndAnsweredFromTheQueue) {
  ExpectBox("Assign an address now?", MessageBoxStyle::IDNO);
  // 52 is 48 + 4, a warning with Yes and No, so IDNO (7) is an answer this box can really give.
  // The record below keeps the whole number, icon part included.
  EXPECT_EQ(qv::ui::Ui().MessageBox(nullptr, "Assign an address now?", "Tavrel Communication Library", 52),
            MessageBoxStyle::IDNO);
  ASSERT_EQ(ui.Boxes().size(), 1u);
  EXPECT_EQ(ui.Boxes()[0].text, "Assign an address now?");
  EXPECT_EQ(ui.Boxes()[0].title, "Tavrel Communication Library");
  EXPECT_EQ(ui.Boxes()[0].style, 52u);
  EXPECT_EQ(ui.Boxes()[0].answer, 7);
}

TEST_F(ScriptedServicesTest, AnUnexpectedBoxOrDialogFailsWithItsText) {
  int answer = 0;
  // CapturedFailures runs the call and hands back the failures it raised as texts, so a failure
  // that is wanted here does not fail this test.
  auto failures = qv::ui::testing::CapturedFailures(
      [&] { answer = qv::ui::Ui().MessageBox(nullptr, "Cannot set IP on device", "t", 1); });
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("Cannot set IP on device"), std::string::npos);
  EXPECT_EQ(answer, MessageBoxStyle::IDCANCEL);  // what Escape would give

  ExpectBox("first", 1);
  // A box whose text differs from the next expected one fails with both texts. The expected answer
  // is not used up by this, which is why VerifyAllUsed still reports "first" afterwards.
  failures = qv::ui::testing::CapturedFailures([] { qv::ui::Ui().MessageBox(nullptr, "second", "t", 0); });
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("\"second\""), std::string::npos);
  EXPECT_NE(failures[0].find("\"first\""), std::string::npos);
  failures = qv::ui::testing::CapturedFailures([this] { ui.VerifyAllUsed(); });
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("first"), std::string::npos);

  QDialog dialog;
  dialog.setObjectName("frmUnknown");
  dialog.setWindowTitle("Unknown");
  // -1 is neither Accepted nor Rejected, so the check below proves that RunModal itself gave the
  // result.
  int result = -1;
  failures = qv::ui::testing::CapturedFailures([&] { result = qv::ui::Ui().RunModal(dialog); });
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("frmUnknown"), std::string::npos);
  EXPECT_EQ(result, QDialog::Rejected);
  EXPECT_FALSE(dialog.isVisible());
}

// Records whether it was shown before its script ran.
class ShowRecordingDialog : public QDialog {
 public:
  bool shown = false;

 protected:
  void showEvent(QShowEvent* event) override {
    shown = true;
    QDialog::showEvent(event);
  }
};

TEST_F(ScriptedServicesTest, RunModalShowsTheDialogAndRunsItsScript) {
  ShowRecordingDialog dialog;
  dialog.setObjectName("frmScripted");
  bool shownInScript = false;
  OnModal("frmScripted", [&](QDialog& d) {
    // The flag remembers the show event and isVisible() tells that the dialog is still up, so the
    // script works on a dialog in the state a user would see.
    shownInScript = dialog.shown && d.isVisible();
    // done() both closes the dialog and sets the number RunModal returns, which need not be
    // Accepted or Rejected.
    d.done(5);
  });
  EXPECT_EQ(qv::ui::Ui().RunModal(dialog), 5);
  EXPECT_TRUE(shownInScript);

  ShowRecordingDialog left;
  left.setObjectName("frmLeftOpen");
  // A script that leaves its dialog open gives a failure and Rejected rather than a wait without
  // end. Should the inner EXPECT_EQ fail, it would be captured as a second failure and break the
  // count below.
  OnModal("frmLeftOpen", [](QDialog&) {});
  const auto failures =
      qv::ui::testing::CapturedFailures([&] { EXPECT_EQ(qv::ui::Ui().RunModal(left), QDialog::Rejected); });
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("still open"), std::string::npos);
}

TEST_F(ScriptedServicesTest, FileDialogsAreAnsweredFromTheirQueue) {
  qv::ui::FileDialogResult chosen;
  chosen.accepted = true;
  chosen.path = "/data/run1.rec";
  ui.ExpectSaveFile(chosen);
  qv::ui::FileDialogRequest request;
  request.title = "Raw-files";
  const auto answer = qv::ui::Ui().GetSaveFileName(nullptr, request);
  EXPECT_TRUE(answer.accepted);
  EXPECT_EQ(answer.path, "/data/run1.rec");
  ASSERT_EQ(ui.FileRequests().size(), 1u);
  EXPECT_TRUE(ui.FileRequests()[0].save);
  EXPECT_EQ(ui.FileRequests()[0].request.title, "Raw-files");

  // A default result has accepted false, so it stands for a cancelled dialog.
  ui.ExpectOpenFile({});  // the user cancels
  EXPECT_FALSE(qv::ui::Ui().GetOpenFileName(nullptr, request).accepted);
}

TEST_F(ScriptedServicesTest, ColourDialogsAreAnsweredFromTheirQueue) {
  ui.ExpectColor(QColor(10, 20, 30));
  ui.ExpectColor(std::nullopt);  // the user cancels
  QColor chosen(1, 2, 3);
  EXPECT_TRUE(qv::ui::Ui().GetColor(nullptr, QColor(127, 127, 127), chosen));
  EXPECT_EQ(chosen, QColor(10, 20, 30));
  // The same variable is the initial colour and the output, so a cancelled dialog must leave it
  // alone. Both queued answers are now used, and the third call further down finds the queue
  // empty.
  EXPECT_FALSE(qv::ui::Ui().GetColor(nullptr, chosen, chosen));
  EXPECT_EQ(chosen, QColor(10, 20, 30)) << "unchanged when cancelled";
  ASSERT_EQ(ui.ColorRequests().size(), 2u);
  EXPECT_EQ(ui.ColorRequests()[0], QColor(127, 127, 127));
  const auto failures = qv::ui::testing::CapturedFailures([&] { qv::ui::Ui().GetColor(nullptr, chosen, chosen); });
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("unexpected colour dialog"), std::string::npos);
}

TEST(FileFilterTest, WindowsFiltersBecomeQtFilters) {
  // The Windows form is a chain of description|patterns pairs. A description that already shows
  // its patterns stays as it is; otherwise they are appended in brackets, separated by spaces:
  // "Pictures|*.bmp;*.png" becomes "Pictures (*.bmp *.png)". "Bitmap (.bmp)" lacks the star and so
  // counts as not showing them. A closing "||" adds no empty filter.
  const std::vector<std::pair<QString, QStringList>> cases = {
      {"AutoSave-Files (*.rec)|*.rec|Alle Dateien (*.*)|*.*", {"AutoSave-Files (*.rec)", "Alle Dateien (*.*)"}},
      {"Configuration Files (*.xml)|*.xml|All files (*.*)|*.*||", {"Configuration Files (*.xml)", "All files (*.*)"}},
      {"Bitmap (.bmp)|*.bmp", {"Bitmap (.bmp) (*.bmp)"}},
      {"Pictures|*.bmp;*.png", {"Pictures (*.bmp *.png)"}},
      {"Pictures (*.bmp;*.png)|*.bmp;*.png", {"Pictures (*.bmp;*.png)"}},
      {"", {}},
  };
  for (const auto& [windows, qt] : cases)
    EXPECT_EQ(qv::ui::FileFilter::ToQtFilters(windows), qt) << windows.toStdString();
}

TEST(FileDialogBuilderTest, FlagsFolderNameAndExtension) {
  qv::ui::FileDialogRequest request;
  request.title = "Save As";
  request.filter = "Text Files (*.txt)|*.txt|All files (*.*)|*.*||";
  // The index counts from 1, so 2 selects "All files (*.*)".
  request.filterIndex = 2;
  request.folder = QDir::tempPath();
  request.fileName = "report";
  request.defaultExtension = "txt";
  request.flags = qv::ui::FileDialogRequest::OVERWRITE_PROMPT | qv::ui::FileDialogRequest::HIDE_READ_ONLY;
  auto save = qv::ui::FileDialogBuilder::Build(nullptr, request, qv::ui::FileDialogBuilder::Kind::Save);
  EXPECT_EQ(save->windowTitle(), "Save As");
  EXPECT_EQ(save->acceptMode(), QFileDialog::AcceptSave);
  // Qt's option has the opposite sense of the flag: with OVERWRITE_PROMPT it must be off, and
  // without the flag, as further down, it is on.
  EXPECT_FALSE(save->testOption(QFileDialog::DontConfirmOverwrite));
  EXPECT_EQ(save->selectedNameFilter(), "All files (*.*)");
  EXPECT_EQ(save->defaultSuffix(), "txt");
  // Both sides are made canonical because the temporary folder may be reached through a symbolic
  // link.
  EXPECT_EQ(QDir(save->directory()).canonicalPath(), QDir(QDir::tempPath()).canonicalPath());

  request.flags = qv::ui::FileDialogRequest::FILE_MUST_EXIST;
  auto open = qv::ui::FileDialogBuilder::Build(nullptr, request, qv::ui::FileDialogBuilder::Kind::Open);
  EXPECT_EQ(open->fileMode(), QFileDialog::ExistingFile);
  request.flags = 0;
  open = qv::ui::FileDialogBuilder::Build(nullptr, request, qv::ui::FileDialogBuilder::Kind::Open);
  EXPECT_EQ(open->fileMode(), QFileDialog::AnyFile);
  save = qv::ui::FileDialogBuilder::Build(nullptr, request, qv::ui::FileDialogBuilder::Kind::Save);
  EXPECT_TRUE(save->testOption(QFileDialog::DontConfirmOverwrite));
  // The dialog still has "report" as its file name, yet a rejected one gives no path.
  const auto cancelled = qv::ui::FileDialogBuilder::ResultOf(*save, QDialog::Rejected);
  EXPECT_FALSE(cancelled.accepted);
  EXPECT_TRUE(cancelled.path.isEmpty());
}

TEST(FileDialogBuilderTest, ASaveDialogGivesABareNameTheChosenFiltersExtension) {
  // The list has one entry for each filter, so positions match. An entry is empty where the
  // patterns do not name one plain extension: "*.*", two patterns, or a wildcard as in "*.r?c".
  EXPECT_EQ(qv::ui::FileFilter::Extensions("Raw-files (*.rec)|*.rec|All (*.*)|*.*|Pictures|*.bmp;*.png|Any|*.r?c"),
            (QStringList{"rec", "", "", ""}));
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // This folder must exist for the "takes" case: the name of an existing folder gets no extension.
  ASSERT_TRUE(QDir(folder.path()).mkdir("takes"));
  qv::ui::FileDialogRequest request;
  request.filter = "Raw-files (*.rec)|*.rec|All files (*.*)|*.*";
  request.folder = folder.path();
  auto save = qv::ui::FileDialogBuilder::Build(nullptr, request, qv::ui::FileDialogBuilder::Kind::Save);
  EXPECT_EQ(save->defaultSuffix(), "rec");
  struct Case {
    QString typed, chosen;
  } cases[] = {{"desk", "desk.rec"}, {"desk.rec", "desk.rec"}, {"desk.v2", "desk.v2"}, {"takes", "takes"}, {"new/", "new"}};
  // Only a bare file name gets the filter's "rec": "desk" becomes "desk.rec", while "desk.v2"
  // already has an extension and stays. "new/" loses its slash and gets nothing added.
  for (const Case& c : cases) {
    save->selectFile(c.typed);
    EXPECT_EQ(qv::ui::FileDialogBuilder::ResultOf(*save, QDialog::Accepted).path, folder.path() + "/" + c.chosen)
        << c.typed.toStdString();
  }
  // "All files" adds nothing; the caller's default then holds.
  save->selectNameFilter("All files (*.*)");
  // Qt emits this signal when the user picks a filter, so the test emits it itself after selecting
  // one from code. The default suffix follows the chosen filter.
  emit save->filterSelected("All files (*.*)");
  EXPECT_EQ(save->defaultSuffix(), "");
  request.defaultExtension = "REC";
  // The dialog starts on "All files", which has no extension of its own, so the caller's "REC"
  // applies. Changing to the "*.rec" filter keeps it, as the two differ only in case.
  request.filterIndex = 2;
  save = qv::ui::FileDialogBuilder::Build(nullptr, request, qv::ui::FileDialogBuilder::Kind::Save);
  EXPECT_EQ(save->defaultSuffix(), "REC");
  save->selectNameFilter("Raw-files (*.rec)");
  emit save->filterSelected("Raw-files (*.rec)");
  EXPECT_EQ(save->defaultSuffix(), "REC") << "the caller's spelling of the same extension";
  // An open dialog chooses files that exist and adds nothing.
  request.defaultExtension.clear();
  auto open = qv::ui::FileDialogBuilder::Build(nullptr, request, qv::ui::FileDialogBuilder::Kind::Open);
  EXPECT_EQ(open->defaultSuffix(), "");
}

TEST(UiApplicationTest, OwnerHandlesCountOnlyForLiveWidgets) {
  EXPECT_TRUE(qv::ui::HasApplication());
  auto owner = std::make_unique<QWidget>();
  // A handle is the widget's bare address and outlives it: once the owner is destroyed the same
  // value gives nullptr, not a dangling pointer. The address of something else, such as an int,
  // gives nullptr too.
  void* handle = owner.get();
  EXPECT_EQ(qv::ui::WidgetFromHandle(handle), owner.get());
  int notAWidget = 0;
  EXPECT_EQ(qv::ui::WidgetFromHandle(&notAWidget), nullptr);
  EXPECT_EQ(qv::ui::WidgetFromHandle(nullptr), nullptr);
  owner.reset();
  EXPECT_EQ(qv::ui::WidgetFromHandle(handle), nullptr);
}

TEST(StandardUiServicesTest, TheColourDialogStartsAtTheInitialColourAndGivesTheChosenOne) {
  QColor seen;
  // GetColor blocks in the dialog's own event loop, so the timer is set before the call and fires
  // inside that loop, where the dialog is the active modal widget.
  QTimer::singleShot(0, [&seen] {
    auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    seen = dialog->currentColor();
    dialog->setCurrentColor(QColor(200, 100, 50));
    dialog->accept();
  });
  QColor chosen;
  EXPECT_TRUE(qv::ui::Ui().GetColor(nullptr, QColor(10, 20, 30), chosen));
  EXPECT_EQ(seen, QColor(10, 20, 30));
  EXPECT_EQ(chosen, QColor(200, 100, 50));
  QTimer::singleShot(0, [] {
    if (QWidget* dialog = QApplication::activeModalWidget()) qobject_cast<QDialog*>(dialog)->reject();
  });
  // A rejected dialog returns false and leaves the output as the first call set it.
  EXPECT_FALSE(qv::ui::Ui().GetColor(nullptr, QColor(10, 20, 30), chosen));
  EXPECT_EQ(chosen, QColor(200, 100, 50));
}

TEST(StandardUiServicesTest, HelpWithoutAHelpFileOpensNothing) {
  // A path that names no file and an empty path both give false, so a caller need not tell them
  // apart.
  EXPECT_FALSE(qv::ui::Ui().ShowHelp("/nonexistent/QvComLib.hlp", qv::ui::UiServices::HELP_CONTEXT, 1));
  EXPECT_FALSE(qv::ui::Ui().ShowHelp("", qv::ui::UiServices::HELP_CONTEXT, 1));
}

}  // namespace
