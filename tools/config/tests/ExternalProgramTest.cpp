// The external program page (launch of a probe program, the profile values,
// both browse dialogs), the argument splitting, and the about box with the
// file versions of a software root's "Binaries" folder.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <thread>

#include "CommandIds.h"
#include "ExternalLaunch.h"
#include "FileVersion.h"
#include "InstalledFiles.h"
#include "MessageBoxStyle.h"
#include "QvAboutDlg.h"
#include "QvExternalProgramPage.h"
#include "TavrelFixture.h"

namespace {

using namespace tavrel;
using namespace qv::ui::testing;
using tavrel::testing::TavrelTest;
namespace fs = std::filesystem;

// Launches a real probe program, through the page and its Launch button, and reads back from a
// report file which arguments, folder and open descriptors the child saw. The two helpers here
// split that report into lines and pick those of one kind. Direct calls of the launch functions
// cover argument splitting, error codes and the end of the child. The about box tests build their
// own software root from copied binaries and compare the rows listed with the files that should
// qualify. Environment variables and the current folder belong to the whole process, so the tests
// that change them put them back.
std::vector<std::string> Lines(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Returns the rest of each line that begins with head, in file order. Searching backwards from
// position 0 can match only at the start of the line, which makes rfind a prefix test.
std::vector<std::string> Starting(const std::vector<std::string>& lines, const std::string& head) {
  std::vector<std::string> found;
  for (const std::string& line : lines) {
    if (line.rfind(head, 0) == 0) found.push_back(line.substr(head.size()));
  }
  return found;
}

TEST(ExternalLaunch, ArgumentsSplitByShellQuotingWithoutExpansion) {
  using Words = std::vector<std::string>;
  struct Case {
    const char* text;
    std::optional<Words> words;
  };
  // An open quote or a backslash at the end gives no value at all, which differs from the empty
  // list of a blank text. Two quotes with nothing between them make one empty word. Inside double
  // quotes the backslash goes away before a dollar sign or a quote but stays before n. Dollar
  // signs, stars and backticks are plain characters, so "$(touch x)" is merely split at its blank
  // into two words.
  const Case cases[] = {
      {"a \"b c\" 'd'", Words{"a", "b c", "d"}},
      {"", Words{}},
      {"   ", Words{}},
      {"$(touch x) * `id` $HOME", Words{"$(touch", "x)", "*", "`id`", "$HOME"}},
      {"a\\ b \"x\\\"y\" 'it''s' \"\\$v\\n\"", Words{"a b", "x\"y", "its", "$v\\n"}},
      {"''", Words{""}},
      {"'open", std::nullopt},
      {"\"open", std::nullopt},
      {"end\\", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitArguments(c.text), c.words) << c.text;
  // The command line is the path, one blank and the argument text as typed. The path gets no
  // quotes even if it holds a blank, so the result cannot be split back reliably, and the
  // separating blank stays when there are no arguments.
  EXPECT_EQ(ExternalCommandLine("/opt/with blank/prog", "a \"b c\" 'd'"), "/opt/with blank/prog a \"b c\" 'd'");
  EXPECT_EQ(ExternalCommandLine("/opt/prog", ""), "/opt/prog ");
}

struct ExternalProgram : TavrelTest {
  // Runs before the page launches anything: the child inherits the environment as it is at the
  // launch, and that is how the probe learns where to write its report. copy_file carries the
  // permissions over, so the copy can be executed.
  void SetUp() override {
    TavrelTest::SetUp();
    // The probe in a folder with a blank in its name.
    programFolder = File("with blank");
    fs::create_directories(programFolder);
    probe = programFolder / "probe";
    fs::copy_file(TAVREL_PROBE, probe);
    report = File("report.txt");
    setenv("TAVREL_PROBE_OUT", report.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("TAVREL_PROBE_OUT");
    TavrelTest::TearDown();
  }
  QWidget* Form() const { return app->GetPages().external; }
  // The main window with a device entry (the Device page lets go of it).
  void ShowPage(const char* address) {
    StartEmulator(address);
    Start();
    AddEntry("Bench", address, "Standard CameraLink Camera");
    Show();
    // Start got no diagnostic option here, so index 2 is the external program page.
    ASSERT_TRUE(app->m_sheet.SetActivePage(2));
  }
  std::string ProfileValue(const char* name) const { return app->Profile().ReadString("", name, "<none>"); }
  // Waits for the closing "end" line and not just for the file, because the child writes while
  // this process reads. A report left by an earlier launch would satisfy the wait at once, so it
  // must be removed before the next launch.
  bool WaitForReport() const {
    return WaitUntil([&] {
      const std::vector<std::string> lines = Lines(report);
      return !lines.empty() && lines.back() == "end";
    });
  }

  fs::path programFolder;
  fs::path probe;
  fs::path report;
};

TEST_F(ExternalProgram, LaunchStartsTheProgramWithItsWordsInItsFolderAndNothingElseOpen) {
  SetProfile("ExternalProgramPath", "/old/path");
  ShowPage("127.0.156.1");
  EXPECT_EQ(Text(Form(), "1181"), QStringLiteral("/old/path"));
  EXPECT_EQ(Text(Form(), "1183"), QString());
  // A folder apart from the probe's own, so that the reported folder can only come from the start
  // folder box. It is also where a shell running "touch x" would leave its file.
  const fs::path start = File("start");
  fs::create_directories(start);
  ASSERT_TRUE(SetText(Form(), QStringLiteral("1181"), QString::fromStdString(probe.string())));
  ASSERT_TRUE(SetText(Form(), QStringLiteral("1183"), QString::fromStdString(start.string())));
  ASSERT_TRUE(SetText(Form(), QStringLiteral("1182"), QStringLiteral("a \"b c\" 'd' $(touch x) *")));
  EXPECT_FALSE(Screenshot(&app->m_sheet, QStringLiteral("tavrel_external_page")).isEmpty());
  Press(Form(), QStringLiteral("1180"));
  ASSERT_TRUE(WaitForReport());
  const std::vector<std::string> lines = Lines(report);
  // The first word is the program's own path, followed by the split arguments.
  EXPECT_EQ(Starting(lines, "arg "),
            (std::vector<std::string>{probe.string(), "a", "b c", "d", "$(touch", "x)", "*"}));
  EXPECT_EQ(Starting(lines, "cwd "), std::vector<std::string>{start.string()});
  // Only the three standard streams are open in the child: sockets and files that this process has
  // open at the launch must not be passed on.
  EXPECT_EQ(Starting(lines, "fd "), (std::vector<std::string>{"0", "1", "2"}));
  EXPECT_FALSE(fs::exists(start / "x")) << "nothing was run";
  EXPECT_EQ(app->GetPages().external->LastCommandLine(), probe.string() + " a \"b c\" 'd' $(touch x) *");
  EXPECT_EQ(ProfileValue("ExternalProgramPath"), probe.string());
  EXPECT_EQ(ProfileValue("ExternalProgramDirectory"), start.string());
  EXPECT_EQ(ProfileValue("ExternalProgramArguments"), "a \"b c\" 'd' $(touch x) *");
  EXPECT_TRUE(ui.Boxes().empty());

  // Empty texts are written too; an empty folder is this program's own.
  fs::remove(report);
  ASSERT_TRUE(SetText(Form(), QStringLiteral("1183"), QString()));
  ASSERT_TRUE(SetText(Form(), QStringLiteral("1182"), QString()));
  Press(Form(), QStringLiteral("1180"));
  ASSERT_TRUE(WaitForReport());
  EXPECT_EQ(Starting(Lines(report), "cwd "), std::vector<std::string>{fs::current_path().string()});
  EXPECT_EQ(app->GetPages().external->LastCommandLine(), probe.string() + " ");
  EXPECT_EQ(ProfileValue("ExternalProgramDirectory"), "");
  EXPECT_EQ(ProfileValue("ExternalProgramArguments"), "");
}

TEST(ExternalLaunchChild, IsReapedWithoutAnyoneWaiting) {
  pid_t child = 0;
  ASSERT_EQ(LaunchExternalProgram("/bin/true", "", "", &child), 0);
  // Needed before the probing below: kill with process 0 addresses the caller's own group, so it
  // would succeed each time and the wait would run out. Signal 0 sends nothing and only asks
  // whether the process exists. A zombie still exists, so ESRCH comes only once the child has been
  // reaped.
  ASSERT_GT(child, 0);
  // Gone entirely (no zombie) once it has ended.
  EXPECT_TRUE(WaitUntil([&] { return kill(child, 0) != 0 && errno == ESRCH; }, 5000));
  // Failures come back as errno values. A missing program and a missing start folder both give
  // ENOENT, and arguments that cannot be split give EINVAL although the program exists.
  EXPECT_EQ(LaunchExternalProgram("/no/such/program", "", ""), ENOENT);
  EXPECT_EQ(LaunchExternalProgram("/bin/true", "'open", ""), EINVAL);
  EXPECT_EQ(LaunchExternalProgram("/bin/true", "", "/no/such/folder"), ENOENT);
}

TEST_F(ExternalProgram, AMissingProgramShowsTheSystemTextAndKeepsTheProfile) {
  SetProfile("ExternalProgramPath", "/old/path");
  SetProfile("ExternalProgramArguments", "old");
  ShowPage("127.0.156.2");
  ASSERT_TRUE(SetText(Form(), QStringLiteral("1181"), QString::fromStdString(File("missing").string())));
  ASSERT_TRUE(SetText(Form(), QStringLiteral("1182"), QStringLiteral("new")));
  // Announced before the button is pressed, since the box opens during the press.
  ExpectBox(QStringLiteral("No such file or directory"), qv::ui::MessageBoxStyle::IDOK);
  Press(Form(), QStringLiteral("1180"));
  ASSERT_EQ(ui.Boxes().size(), 1u);
  EXPECT_EQ(ui.Boxes()[0].title, QStringLiteral("Error"));
  // The mask keeps the icon bits and drops the button bits of the style.
  EXPECT_EQ(ui.Boxes()[0].style & 0xF0u, qv::ui::MessageBoxStyle::MB_ICONINFORMATION);
  EXPECT_EQ(ProfileValue("ExternalProgramPath"), "/old/path");
  EXPECT_EQ(ProfileValue("ExternalProgramArguments"), "old");
  // The directory had no value before the launch and still has none: a failed launch writes none
  // of the three values.
  EXPECT_EQ(ProfileValue("ExternalProgramDirectory"), "<none>");
}

// Launch is the page's default button: Return in a box presses it with
// what was typed just before, and the sheet stays open.
TEST_F(ExternalProgram, ReturnInABoxPressesLaunchWithTheTextTypedJustBefore) {
  SetProfile("ExternalProgramPath", "/old/path");
  ShowPage("127.0.156.4");
  auto* path = Form()->findChild<QLineEdit*>(QStringLiteral("1181"));
  ASSERT_NE(path, nullptr);
  path->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(WaitUntil([&] { return path->hasFocus(); }, 2000));
  // Selects the old path so that the typed text replaces it and is not added to it.
  QTest::keyClick(path, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(path, QString::fromStdString(File("missing").string()));
  ExpectBox(QStringLiteral("No such file or directory"), qv::ui::MessageBoxStyle::IDOK);
  QTest::keyClick(path, Qt::Key_Return);
  ASSERT_EQ(ui.Boxes().size(), 1u);
  // The command line is recorded even though the launch fails. It holds the typed path, so the
  // box's text was taken over before the button acted; otherwise "/old/path" would stand here.
  EXPECT_EQ(app->GetPages().external->LastCommandLine(), ExternalCommandLine(File("missing").string(), ""));
  EXPECT_TRUE(app->m_sheet.isVisible()) << "the sheet's own OK was not pressed";
}

TEST_F(ExternalProgram, TheBrowseDialogsStartFromTheTextsAndReplaceThemWhenConfirmed) {
  ShowPage("127.0.156.3");
  const QString longPath = QString(300, QLatin1Char('p'));
  ASSERT_TRUE(SetText(Form(), QStringLiteral("1181"), longPath));
  // An empty answer plays a cancelled dialog.
  ui.ExpectOpenFile({});
  Press(Form(), QStringLiteral("1184"));
  ASSERT_EQ(ui.FileRequests().size(), 1u);
  const qv::ui::FileDialogRequest& request = ui.FileRequests()[0].request;
  EXPECT_EQ(request.title, QStringLiteral("Browse for a camera configuration program"));
  // The dialog is given at most 259 characters, while the box keeps all 300.
  EXPECT_EQ(request.fileName, longPath.left(259));
  EXPECT_EQ(request.defaultExtension, QStringLiteral("exe"));
  EXPECT_TRUE(request.filter.startsWith(QStringLiteral("Executable File (*.exe)|*.exe")));
  EXPECT_EQ(request.flags & qv::ui::FileDialogRequest::FILE_MUST_EXIST, qv::ui::FileDialogRequest::FILE_MUST_EXIST);
  EXPECT_EQ(Text(Form(), "1181"), longPath) << "cancelled: unchanged";
  ui.ExpectOpenFile({true, QString::fromStdString(probe.string()), 2});
  Press(Form(), QStringLiteral("1184"));
  EXPECT_EQ(Text(Form(), "1181"), QString::fromStdString(probe.string()));

  ASSERT_TRUE(SetText(Form(), QStringLiteral("1183"), QStringLiteral("/tmp/typed")));
  // No folder stands for a cancelled dialog, so the typed text has to stay.
  ui.ExpectFolder(std::nullopt);
  Press(Form(), QStringLiteral("1185"));
  ASSERT_EQ(ui.FolderRequests().size(), 1u);
  EXPECT_EQ(ui.FolderRequests()[0].title, QStringLiteral("Browse for folder"));
  EXPECT_EQ(ui.FolderRequests()[0].initial, QStringLiteral("/tmp/typed"));
  EXPECT_EQ(Text(Form(), "1183"), QStringLiteral("/tmp/typed"));
  ui.ExpectFolder(QString::fromStdString(programFolder.string()));
  Press(Form(), QStringLiteral("1185"));
  EXPECT_EQ(Text(Form(), "1183"), QString::fromStdString(programFolder.string()));
  EXPECT_TRUE(ui.Boxes().empty());
}

// A software root whose "Binaries" holds two built programs, a built
// library, a library without the note and one whose block is another
// language's.
struct AboutBox : TavrelTest {
  // Puts five files into "Binaries", of which three should be listed. The other two are the
  // library without a note and the one whose block is renamed.
  void SetUp() override {
    TavrelTest::SetUp();
    root = File("root");
    const fs::path binaries = root / "Binaries";
    fs::create_directories(binaries);
    const fs::path bin(QV_TEST_BIN_DIR);
    fs::copy_file(bin / "tavrel", binaries / "tavrel");
    fs::copy_file(TAVREL_PROBE, binaries / "probe");
    fs::copy_file(bin / "libQvUtilsLib.so", binaries / "libQvUtilsLib.so");
    // A system library: no note.
    fs::copy_file("/lib/x86_64-linux-gnu/libz.so.1", binaries / "libz.so.1");
    // The built library with its block renamed.
    std::ifstream in(bin / "libQvComLib.so", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // The explicit length 23 keeps the zero byte inside the search text: 14 letters, the zero and
    // 8 digits. The literal is in two pieces because \0 followed directly by 04 would be read as
    // one octal character.
    const size_t at = bytes.find(std::string("StringFileInfo\0" "040904b0", 23));
    ASSERT_NE(at, std::string::npos);
    // Offset 15 skips the name and its zero byte. Eight characters replace eight, so nothing
    // behind them in the library moves.
    bytes.replace(at + 15, 8, "040704b0");
    // The unnamed stream is closed at the end of this statement, so the file is complete before a
    // test reads it.
    std::ofstream(binaries / "libGerman.so", std::ios::binary) << bytes;
  }
  void TearDown() override {
    unsetenv("DRAVENOR_ROOT");
    TavrelTest::TearDown();
  }
  // The about box's root text and rows.
  std::pair<QString, std::vector<std::pair<QString, QString>>> About(const char* screenshot = nullptr) {
    QString rootText;
    std::vector<std::pair<QString, QString>> rows;
    // Registered before the command that opens the dialog. The handler runs while the box is open
    // and fills the locals by reference, which holds because they outlive the command.
    OnModal(QStringLiteral("QvAboutDlg"), [&](QDialog& d) {
      rootText = Text(&d, "1083");
      EXPECT_EQ(Text(&d, "1089"), QStringLiteral("Version 2.1.4 build 20050"));
      auto* list = FindAs<QTreeWidget>(&d, QStringLiteral("1088"));
      EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("Library"));
      EXPECT_EQ(list->columnWidth(0), 230);
      EXPECT_EQ(list->columnWidth(1), 120);
      for (int i = 0; i < list->topLevelItemCount(); ++i) {
        rows.emplace_back(list->topLevelItem(i)->text(0), list->topLevelItem(i)->text(1));
      }
      if (screenshot != nullptr) {
        EXPECT_FALSE(Screenshot(&d, QString::fromLatin1(screenshot)).isEmpty());
      }
      // Closes the box, so that the command that opened it can return.
      Press(&d, QStringLiteral("1"));
    });
    app->OnCommand(ID_APP_ABOUT);
    return {rootText, rows};
  }
  fs::path root;
};

TEST_F(AboutBox, ListsTheProgramsThenTheLibrariesOfTheBinariesFolderThatCarryTheNote) {
  setenv("DRAVENOR_ROOT", root.c_str(), 1);
  Start();
  Show();
  const auto [rootText, rows] = About("tavrel_about_box");
  EXPECT_EQ(rootText, QStringLiteral("DRAVENOR_ROOT = ") + QString::fromStdString(root.string()));
  const QString version = QStringLiteral(QV_TEST_PROJECT_VERSION);
  ASSERT_EQ(rows.size(), 3u);
  std::vector<QString> programs{rows[0].first, rows[1].first};
  // Programs come before libraries, but their order among themselves is not part of the rule, so
  // the two names are sorted before the comparison.
  std::sort(programs.begin(), programs.end());
  EXPECT_EQ(programs, (std::vector<QString>{QStringLiteral("probe"), QStringLiteral("tavrel")}));
  EXPECT_EQ(rows[2].first, QStringLiteral("libQvUtilsLib.so"));
  for (const auto& row : rows) EXPECT_EQ(row.second, version) << row.first.toStdString();
}

TEST_F(AboutBox, WithoutARootTheCurrentFolderIsListed) {
  unsetenv("DRAVENOR_ROOT");
  // Kept for the end of the test: later tests in this process would otherwise run in a folder that
  // belongs to this one.
  const fs::path before = fs::current_path();
  fs::current_path(root / "Binaries");
  Start();
  Show();
  const auto [rootText, rows] = About();
  EXPECT_EQ(rootText, QStringLiteral("DRAVENOR_ROOT = not defined"));
  EXPECT_EQ(rows.size(), 3u);
  // A root of 4096 characters counts as not defined.
  setenv("DRAVENOR_ROOT", std::string(4096, 'r').c_str(), 1);
  EXPECT_EQ(About().first, QStringLiteral("DRAVENOR_ROOT = not defined"));
  fs::current_path(before);
}

TEST(VersionNote, EveryProgramAndLibraryOfTheBuildCarriesIt) {
  size_t checked = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(QV_TEST_BIN_DIR)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    char magic[4] = {};
    in.read(magic, 4);
    // Only ELF files can carry the note, so scripts and data files are passed over. The literal is
    // split because the E would otherwise count as another hex digit of \x7f. A file shorter than
    // four bytes leaves zeros in the buffer and does not match.
    if (std::string(magic, 4) != "\x7f" "ELF") continue;
    EXPECT_EQ(qv::platform::ReadFileVersion(entry.path().string()), QV_TEST_PROJECT_VERSION)
        << entry.path().filename().string();
    ++checked;
  }
  // Without this lower limit a wrong or nearly empty folder would pass, as the loop would have
  // nothing to check.
  EXPECT_GT(checked, 20u);
}

}  // namespace
