/*
 * Checks that help context ids, What's This ids, tool tips and captions land on the right controls
 * of a form. Each test builds a TestForm from a list of control names, loads it, calls a service
 * and reads the result back through FindControl. The form name or number selects what the service
 * does, and settings such as the save mode or the log flags have to be in place before the call.
 * The fixture fills the tool tip table with numbered texts, so an expected tip shows which entry
 * was used. Status bar steps are recorded by the fake neighbours and compared in order.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>

#include "AppState.h"
#include "forms/PlaceForm.h"
#include "forms/WidgetForm.h"
#include "help/HelpContextId.h"
#include "log/LogFlags.h"
#include "testing/FakeNeighbours.h"
#include "testing/ServicesFixture.h"
#include "texts/ToolTips.h"

namespace {

using qv::ui::ControlRef;
using qv::ui::FindControl;

// A hosted control that keeps its own tool tip, as the scroll-bar control
// does.
class HostedScrollBar : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString ToolTipText READ ToolTipText WRITE SetToolTipText)

 public:
  using QWidget::QWidget;
  QString ToolTipText() const { return m_tip; }
  // Stores the text in the member only and leaves QWidget's own tool tip alone, so a test has to
  // read it back from this class.
  void SetToolTipText(const QString& tip) { m_tip = tip; }

 private:
  QString m_tip;
};

// A form made of named controls: "name" or "name(index)"; a name starting
// with "mnu" becomes a menu entry.
class TestForm : public WidgetForm {
 public:
  TestForm(const char* name, std::vector<QString> controls) : WidgetForm(name), m_controls(std::move(controls)) {}

 protected:
  // Builds the widget from the list, with every control owned by the form through its Qt parent.
  // The name decides the control type, and NameControl then attaches the name and index by which
  // FindControl looks it up.
  std::unique_ptr<QWidget> CreateWidget() override {
    auto form = std::make_unique<QWidget>();
    for (const QString& entry : m_controls) {
      QString name = entry.section('(', 0, 0);
      std::optional<int> index;
      // For "optFrameRate(1)" the part after the bracket is "1)", and cutting its last character
      // leaves 1. An entry without a bracket keeps an empty index, which is not the same as index
      // 0.
      if (entry.contains('(')) index = entry.section('(', 1).chopped(1).toInt();
      // A plain QObject pointer, because the menu entries are QActions and those are not widgets.
      QObject* control;
      if (name.startsWith("mnu")) {
        control = new QAction(name, form.get());
        form->addAction(static_cast<QAction*>(control));
      } else if (name == "hsbFrame") {
        control = new HostedScrollBar(form.get());
      } else if (name.startsWith("opt")) {
        control = new QRadioButton(form.get());
      } else if (name.startsWith("lbl") || name.startsWith("img")) {
        control = new QLabel(form.get());
      } else if (name.startsWith("lst")) {
        control = new QListWidget(form.get());
      } else {
        // Everything else becomes a push button, including names starting with "txt", "cmd", "fra"
        // or "chk". The tests read only ids, tips and captions from these, so the real control
        // type does not matter.
        control = new QPushButton(form.get());
      }
      qv::ui::NameControl(control, name, index);
    }
    return form;
  }

 private:
  std::vector<QString> m_controls;
};

class HelpAndToolTipsTest : public ServicesFixture {
 protected:
  void SetUp() override {
    ServicesFixture::SetUp();
    // Entry 12 holds "tip12", and so on. This runs after the base SetUp, and a test that needs
    // another text changes the entry afterwards.
    for (int n = 0; n < AppState::TOOL_TIP_COUNT; ++n) App().gaToolTipText[n] = "tip" + std::to_string(n);
  }
  // An empty name reads the id of the form itself; any other name reads the control found on it.
  static uint32_t Help(QWidget* form, const QString& name, std::optional<int> index = std::nullopt) {
    return name.isEmpty() ? ControlRef(form).HelpContextID() : FindControl(form, name, index).HelpContextID();
  }
  static uint32_t WhatsThis(QWidget* form, const QString& name) { return FindControl(form, name).WhatsThisHelpID(); }
  static QString Tip(QWidget* form, const QString& name, std::optional<int> index = std::nullopt) {
    return FindControl(form, name, index).ToolTipText();
  }
  FakeNeighbours fakes;
  // Only constructed here. A test that needs the main window's widget has to call Load first.
  TestForm main{"frmMain", {"hsbFrame", "mnuView", "lblMeasureResult", "imgStartRecord", "cmdConnect", "cmdBegSeq"}};
};

TEST_F(HelpAndToolTipsTest, HelpIdsByFormName) {
  main.Load();
  TestForm log("frmLog", {"lstLog"});
  log.Load();
  // The call passes frmLog, yet the id is expected on the main window's scroll bar, while frmLog
  // and its list stay at 0. That is why the main form is loaded first.
  HelpContextId::SetHelpContextIds(log);
  EXPECT_EQ(Help(main.Widget(), "hsbFrame"), 1000u);
  EXPECT_EQ(Help(log.Widget(), ""), 0u);
  EXPECT_EQ(Help(log.Widget(), "lstLog"), 0u);

  TestForm file("frmFile", {"optFromTo", "txtFrom", "txtTo", "optList", "lstFrames"});
  file.Load();
  // The save mode is read when the ids are set, so each change needs another call: the same form
  // gets 3500 when saving and 3000 otherwise.
  fakes.files.saveMode = true;
  HelpContextId::SetHelpContextIds(file);
  EXPECT_EQ(Help(file.Widget(), ""), 3500u);
  EXPECT_EQ(Help(file.Widget(), "lstFrames"), 3040u);
  EXPECT_EQ(Help(file.Widget(), "txtTo"), 3510u);
  fakes.files.saveMode = false;
  HelpContextId::SetHelpContextIds(file);
  EXPECT_EQ(Help(file.Widget(), ""), 3000u);
  EXPECT_EQ(Help(file.Widget(), "optList"), 3020u);
  EXPECT_EQ(WhatsThis(file.Widget(), "optList"), 0u);

  TestForm ad("frmADConvParams", {"cmdOK", "cmdClose", "txtADValA"});
  ad.Load();
  // The 77 gives the zero below its meaning: a call that merely left cmdOK alone would fail the
  // check.
  FindControl(ad.Widget(), "cmdOK").SetHelpContextID(77);
  HelpContextId::SetHelpContextIds(ad);
  EXPECT_EQ(Help(ad.Widget(), ""), 2330u);
  for (const char* c : {"cmdOK", "cmdClose", "txtADValA"}) EXPECT_EQ(Help(ad.Widget(), c), 0u) << c;

  TestForm info("frmInfo", {});
  info.Load();
  HelpContextId::SetHelpContextIds(info);
  EXPECT_EQ(Help(info.Widget(), ""), 2975u);
  EXPECT_EQ(Help(main.Widget(), "mnuView"), 2900u);
}

TEST_F(HelpAndToolTipsTest, CameraDialogHelpIdsAndCaptionsThroughPlaceForm) {
  App().gaLangText[0][342] = "fixed";
  App().gaLangText[0][343] = "variable";
  TestForm camera("frmCamera", {"optFrameRate(0)", "optFrameRate(1)", "fraGain", "txtRegA(6)", "chkCenter"});
  camera.Load();
  // Both controls start with the same What's This id. PlaceForm has to clear it on the frame rate
  // option and leave it on chkCenter.
  FindControl(camera.Widget(), "optFrameRate", 0).SetWhatsThisHelpID(5);
  FindControl(camera.Widget(), "chkCenter").SetWhatsThisHelpID(5);
  KGRAB::PlaceForm(camera, 1);
  EXPECT_EQ(Help(camera.Widget(), "optFrameRate", 0), 2000u);
  EXPECT_EQ(FindControl(camera.Widget(), "optFrameRate", 0).WhatsThisHelpID(), 0u);
  // The captions run against the index order: button 1 takes text 342 and button 0 takes text 343.
  EXPECT_EQ(FindControl(camera.Widget(), "optFrameRate", 1).Caption(), "fixed");
  EXPECT_EQ(FindControl(camera.Widget(), "optFrameRate", 0).Caption(), "variable");
  EXPECT_EQ(WhatsThis(camera.Widget(), "fraGain"), 2201u);
  EXPECT_EQ(Help(camera.Widget(), "txtRegA", 6), 2202u);
  EXPECT_EQ(WhatsThis(camera.Widget(), "chkCenter"), 5u);  // only its help id is set
}

TEST_F(HelpAndToolTipsTest, ShowHelpContextGoesToTheUiServices) {
  extdlls::ShowHelpContext("/nowhere/Tachyra.chm", 3500);
  ASSERT_EQ(ui.HelpCalls().size(), 1u);
  EXPECT_EQ(ui.HelpCalls()[0].command, 1u);
  EXPECT_EQ(ui.HelpCalls()[0].id, 3500u);
}

TEST_F(HelpAndToolTipsTest, ToolTipsByFormNumber) {
  TestForm avi("frmAVI", {"lstFrames", "optList", "cmdCancel"});
  EXPECT_EQ(KGRAB::SetToolTips(8), 0);  // the form is loaded for it
  ASSERT_TRUE(avi.IsLoaded());
  EXPECT_EQ(Tip(avi.Widget(), "lstFrames"), "tip193");
  EXPECT_EQ(Tip(avi.Widget(), "optList"), "tip193");
  EXPECT_EQ(Tip(avi.Widget(), "cmdCancel"), "tip206");
  // A marker text: form numbers 9 and -1 must leave it as it is.
  FindControl(avi.Widget(), "cmdCancel").SetToolTipText("x");
  KGRAB::SetToolTips(9);
  KGRAB::SetToolTips(-1);
  EXPECT_EQ(Tip(avi.Widget(), "cmdCancel"), "x");

  App().gaToolTipText[206].clear();  // a tip the text file does not hold
  // The empty entry has to replace the marker, so a missing tip clears the old one instead of
  // keeping it.
  KGRAB::SetToolTips(8);
  EXPECT_EQ(Tip(avi.Widget(), "cmdCancel"), "");
}

TEST_F(HelpAndToolTipsTest, MainWindowServiceAndStatusBarSteps) {
  main.Load();
  main.Widget()->setGeometry(0, 0, 800, 600);  // 12000 twips wide
  // Placed in twips, at 15 to the pixel: 800 pixels are 12000 twips, so the image starts at half
  // the width.
  FindControl(main.Widget(), "imgStartRecord").SetGeometryTwips(QRect(6000, 0, 300, 300));
  KGRAB::SetToolTips(0);
  EXPECT_FALSE(FindControl(main.Widget(), "lblMeasureResult").Visible());
  EXPECT_EQ(Tip(main.Widget(), "lblMeasureResult"), "tip12");
  // The tip is read from the hosted class itself. The cast relies on Q_OBJECT and on the moc file
  // included at the end.
  EXPECT_EQ(qobject_cast<HostedScrollBar*>(FindControl(main.Widget(), "hsbFrame").Object())->ToolTipText(), "tip4");
  EXPECT_EQ(Tip(main.Widget(), "cmdBegSeq"), "tip194");
  int32_t sixth = main.Width() / 6;
  // Compares the whole list, so order and number of calls count as well: Panel1 is first set to a
  // sixth of the width and later to 4500.
  EXPECT_EQ(fakes.log.calls,
            (std::vector<std::string>{"Panel2.Visible(1)", "Panel1.Width(" + std::to_string(sixth) + ")",
                                      "Panel2.Width(" + std::to_string(sixth) + ")",
                                      "Panel3.Width(" + std::to_string(sixth) + ")", "Panel1.Width(4500)",
                                      "Panel3.Visible(1)", "Panel1.ToolTip(tip207)"}));
  // The service flag brings the measuring label into view and switches its tip from entry 12 to
  // entry 192.
  App().gLogFlags = FLAG_SERVICE;
  KGRAB::SetToolTips(0);
  EXPECT_TRUE(FindControl(main.Widget(), "lblMeasureResult").Visible());
  EXPECT_EQ(Tip(main.Widget(), "lblMeasureResult"), "tip192");
}

}  // namespace

#include "HelpAndToolTipsTest.moc"
