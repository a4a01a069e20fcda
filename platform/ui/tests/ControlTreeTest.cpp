// The control tree of a form: the walk, control arrays, own Enabled and
// Visible flags, hosted controls answering for themselves, the properties
// that round-trip, the focus chain and twips; and the harness acting on
// controls by name.

#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>

#include "ControlRef.h"
#include "FormControls.h"
#include "UiTest.h"

namespace {

using qv::ui::ControlRef;
using qv::ui::FindControl;
using qv::ui::FormControls;
using qv::ui::NameControl;

// A control from outside the forms' framework that keeps its own tool tip,
// as hosted controls do.
class HostedSlider : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString ToolTipText READ ToolTipText WRITE SetToolTipText)

 public:
  using QWidget::QWidget;
  QString ToolTipText() const { return toolTipText_; }
  // Writes only its own string and leaves QWidget's toolTip() empty. The round-trip test uses that
  // difference to see which of the two a ControlRef wrote to.
  void SetToolTipText(const QString& text) { toolTipText_ = text; }

 private:
  QString toolTipText_;
};

// frmCamera: a menu, a hidden frame with the option array optCamName(0..6),
// a button, a label, an edit and a hosted slider.
class CameraForm : public QDialog {
 public:
  // The order in which the controls are made is part of the tests: both the walk and the tab
  // indices are checked against it. A control added here shifts the expected lists and numbers.
  // The form or a child of it owns them all, so the pointers are good as long as the form lives.
  CameraForm() {
    setObjectName("frmCamera");
    setWindowTitle("Camera");
    // The menu bar gets no object name, and the walk is expected to leave it out while still
    // giving the menu and its item.
    auto* bar = new QMenuBar(this);
    view = bar->addMenu("&View");
    view->setObjectName("mnuView");
    log = view->addAction("&Log");
    log->setObjectName("mnuViewLog");
    frame = new QGroupBox("Camera", this);
    frame->setObjectName("fraCamera");
    for (int i = 0; i < 7; ++i) {
      auto* option = new QRadioButton(QString("Camera %1").arg(i), frame);
      // All seven buttons share one name and differ only by index, which makes them a control
      // array.
      NameControl(option, "optCamName", i);
      option->setGeometry(10, 20 + 20 * i, 120, 18);
    }
    frame->setGeometry(10, 30, 150, 170);
    // Hidden explicitly, so that showing the form later does not show the frame. The options
    // inside are not hidden themselves.
    frame->hide();
    ok = new QPushButton("OK", this);
    ok->setObjectName("cmdOK");
    label = new QLabel("Time between", this);
    label->setObjectName("lblTimeBetween");
    edit = new QLineEdit(this);
    edit->setObjectName("txtExposureTime");
    slider = new HostedSlider(this);
    slider->setObjectName("sldFramerate");
  }

  QMenu* view;
  QAction* log;
  QGroupBox* frame;
  QPushButton* ok;
  QLabel* label;
  QLineEdit* edit;
  HostedSlider* slider;
};

TEST(ControlTreeTest, TheWalkGivesNamesAndIndicesInCreationOrder) {
  CameraForm form;
  std::vector<std::string> walked;
  for (const ControlRef& control : FormControls(&form)) {
    const auto index = control.Index();
    // Array members are written with their index, as "optCamName(4)", and other controls by name
    // alone.
    walked.push_back(control.Name().toStdString() + (index ? "(" + std::to_string(*index) + ")" : ""));
  }
  // Depth first: the options come straight after the frame that holds them, before the button made
  // later.
  const std::vector<std::string> expected = {"mnuView",         "mnuViewLog",    "fraCamera",     "optCamName(0)",
                                             "optCamName(1)",   "optCamName(2)", "optCamName(3)", "optCamName(4)",
                                             "optCamName(5)",   "optCamName(6)", "cmdOK",         "lblTimeBetween",
                                             "txtExposureTime", "sldFramerate"};
  EXPECT_EQ(walked, expected);

  EXPECT_EQ(qv::ui::FormName(&form), "frmCamera");
  QDialog unnamed;
  // A form without an object name answers with its class name.
  EXPECT_EQ(qv::ui::FormName(&unnamed), "QDialog");
  EXPECT_EQ(FindControl(&form, "optCamName", 4).Caption(), "Camera 4");
  // An index past the end, like an unknown name, gives an invalid ControlRef that the caller can
  // test.
  EXPECT_FALSE(FindControl(&form, "optCamName", 7).IsValid());
  EXPECT_FALSE(FindControl(&form, "cmdMissing").IsValid());
  // A menu item is a QAction and no widget, yet its form is found as well.
  EXPECT_EQ(qv::ui::FormOf(form.log), &form);
  EXPECT_EQ(qv::ui::FormOf(FindControl(&form, "optCamName", 0).Object()), &form);
}

TEST(ControlTreeTest, EnabledAndVisibleAreTheControlsOwnFlags) {
  CameraForm form;
  form.show();
  const ControlRef option = FindControl(&form, "optCamName", 2);
  // Qt's isVisible() would be false here, because it takes the parents into account. Visible()
  // gives the flag of the control alone.
  EXPECT_TRUE(option.Visible());  // inside the hidden frame
  EXPECT_FALSE(FindControl(&form, "fraCamera").Visible());
  // Qt disables the children along with the frame, so the option's isEnabled() turns false, while
  // its own Enabled stays true.
  form.frame->setEnabled(false);
  EXPECT_TRUE(option.Enabled());
  EXPECT_FALSE(FindControl(&form, "fraCamera").Enabled());

  ControlRef ok = FindControl(&form, "cmdOK");
  ok.SetVisible(false);
  EXPECT_TRUE(form.ok->isHidden());
  ok.SetEnabled(false);
  EXPECT_FALSE(form.ok->isEnabled());
  ControlRef view = FindControl(&form, "mnuView");
  view.SetEnabled(false);
  // A menu is switched through its entry in the menu bar, the menuAction, not through the popup.
  EXPECT_FALSE(form.view->menuAction()->isEnabled());
  EXPECT_FALSE(view.Enabled());
  EXPECT_TRUE(view.Visible());  // a menu's entry, although its popup is closed
}

TEST(ControlTreeTest, PropertiesRoundTripAndHostedControlsKeepTheirOwn) {
  CameraForm form;
  ControlRef slider = FindControl(&form, "sldFramerate");
  // The hosted control has a ToolTipText property of its own, so the text must go there and not to
  // Qt's tool tip. The button below has none and uses Qt's.
  slider.SetToolTipText("Frame rate");
  EXPECT_EQ(form.slider->ToolTipText(), "Frame rate");
  EXPECT_TRUE(form.slider->toolTip().isEmpty());
  EXPECT_EQ(slider.ToolTipText(), "Frame rate");
  ControlRef ok = FindControl(&form, "cmdOK");
  ok.SetToolTipText("Accept");
  EXPECT_EQ(form.ok->toolTip(), "Accept");

  struct CaptionCase {
    ControlRef control;
    std::function<QString()> qt;
  };
  // Each control is paired with the Qt getter that really holds its caption: text, title or window
  // title, depending on the class.
  const std::vector<CaptionCase> captions = {
      {ok, [&] { return form.ok->text(); }},
      {FindControl(&form, "lblTimeBetween"), [&] { return form.label->text(); }},
      {FindControl(&form, "fraCamera"), [&] { return form.frame->title(); }},
      {ControlRef(&form), [&] { return form.windowTitle(); }},
      {FindControl(&form, "mnuViewLog"), [&] { return form.log->text(); }},
      {FindControl(&form, "mnuView"), [&] { return form.view->title(); }},
  };
  for (CaptionCase c : captions) {
    SCOPED_TRACE(c.control.Name().toStdString());
    // The caption contains the control's name, so a text that landed on the wrong control would
    // not match.
    c.control.SetCaption("Caption of " + c.control.Name());
    EXPECT_EQ(c.control.Caption(), "Caption of " + c.control.Name());
    EXPECT_EQ(c.qt(), "Caption of " + c.control.Name());
  }

  for (ControlRef c : {ok, FindControl(&form, "mnuView"), FindControl(&form, "optCamName", 3), ControlRef(&form)}) {
    SCOPED_TRACE(c.Name().toStdString());
    EXPECT_EQ(c.HelpContextID(), 0u);
    EXPECT_EQ(c.Tag(), "");
    c.SetHelpContextID(2900);
    // Larger than 2147483647, so the id must be kept unsigned. It also differs from the
    // HelpContextID set above, which shows that the two do not overwrite each other.
    c.SetWhatsThisHelpID(2158757061u);
    c.SetTag("kept");
    EXPECT_EQ(c.HelpContextID(), 2900u);
    EXPECT_EQ(c.WhatsThisHelpID(), 2158757061u);
    EXPECT_EQ(c.Tag(), "kept");
  }
  EXPECT_EQ(FindControl(&form, "optCamName", 4).HelpContextID(), 0u);  // members keep their own
}

TEST(ControlTreeTest, TabIndexFollowsTheFocusChainAndGeometryHasTwips) {
  CameraForm form;
  EXPECT_EQ(FindControl(&form, "fraCamera").TabIndex(), 0);
  // The frame has 0 and the options 1 to 7, so the button follows with 8.
  EXPECT_EQ(FindControl(&form, "optCamName", 6).TabIndex(), 7);
  EXPECT_EQ(FindControl(&form, "cmdOK").TabIndex(), 8);
  // The label has a place in the chain although it takes no focus.
  EXPECT_EQ(FindControl(&form, "lblTimeBetween").TabIndex(), 9);
  // Moves the button to just behind the edit: the label and the edit each move up one, to 8 and 9,
  // and the button becomes 10.
  QWidget::setTabOrder(form.edit, form.ok);
  EXPECT_EQ(FindControl(&form, "lblTimeBetween").TabIndex(), 8);
  EXPECT_EQ(FindControl(&form, "txtExposureTime").TabIndex(), 9);
  EXPECT_EQ(FindControl(&form, "cmdOK").TabIndex(), 10);
  // Menu items are not in the focus chain and answer -1.
  EXPECT_EQ(FindControl(&form, "mnuViewLog").TabIndex(), -1);

  ControlRef ok = FindControl(&form, "cmdOK");
  ok.SetGeometry({10, 20, 75, 23});
  // 15 twips to the pixel: 10, 20, 75 and 23 pixels become 150, 300, 1125 and 345.
  EXPECT_EQ(ok.GeometryTwips(), QRect(150, 300, 1125, 345));
  // The way back divides by 15: 1500, 3000, 1500 and 360 twips become 100, 200, 100 and 24 pixels.
  ok.SetGeometryTwips({1500, 3000, 1500, 360});
  EXPECT_EQ(form.ok->geometry(), QRect(100, 200, 100, 24));
}

class HarnessTest : public qv::ui::testing::UiTest {};

TEST_F(HarnessTest, ActsOnControlsByNameAndRefusesUnreachableOnes) {
  using namespace qv::ui::testing;
  CameraForm form;
  form.show();
  int clicks = 0;
  QObject::connect(form.ok, &QPushButton::clicked, [&] { ++clicks; });
  int logs = 0;
  QObject::connect(form.log, &QAction::triggered, [&] { ++logs; });

  EXPECT_TRUE(Press(&form, "cmdOK"));
  EXPECT_TRUE(Trigger(&form, "mnuViewLog"));
  EXPECT_TRUE(SetText(&form, "txtExposureTime", "250"));
  EXPECT_EQ(Text(&form, "txtExposureTime"), "250");
  EXPECT_EQ(Text(&form, "lblTimeBetween"), "Time between");
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(logs, 1);

  // Disabled only after both have worked once, so the counters must still be 1 at the end: a
  // refused action must not reach the control.
  form.ok->setEnabled(false);
  form.log->setEnabled(false);
  // A refusal is itself a test failure, so the calls run inside CapturedFailures, which hands the
  // messages over instead of failing this test.
  auto failures = qv::ui::testing::CapturedFailures([&] {
    Press(&form, "cmdOK");
    Trigger(&form, "mnuViewLog");
    // The option's own flag says visible; the harness refuses it because the user could not see
    // it.
    Press(&form, "optCamName", 1);  // in the hidden frame
    Press(&form, "cmdMissing");
  });
  // ASSERT ends the test here if the count is wrong, before the lines below index past the end.
  ASSERT_EQ(failures.size(), 4u);
  EXPECT_NE(failures[0].find("\"cmdOK\" is disabled"), std::string::npos);
  EXPECT_NE(failures[1].find("\"mnuViewLog\" is disabled"), std::string::npos);
  EXPECT_NE(failures[2].find("\"optCamName\" is hidden"), std::string::npos);
  EXPECT_NE(failures[3].find("cmdMissing"), std::string::npos);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(logs, 1);
}

TEST_F(HarnessTest, ScreenshotIsAPngOfTheWidget) {
  QLabel label("Screenshot");
  label.resize(200, 100);
  // Fixed colours make the text stand out from the background whatever palette is in use.
  label.setStyleSheet("background: white; color: black; font-size: 30px");
  const QString path = qv::ui::testing::Screenshot(&label, "ui_harness_label");
  ASSERT_FALSE(path.isEmpty());
  // Read back from disk, so the file itself is checked and not just the returned path.
  QImage image(path);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), QSize(200, 100));
  // The corner pixel is taken as the background. Both loops stop at the first pixel that differs,
  // which shows that the picture is not blank.
  const QRgb first = image.pixel(0, 0);
  bool twoColours = false;
  for (int y = 0; y < image.height() && !twoColours; ++y)
    for (int x = 0; x < image.width() && !twoColours; ++x) twoColours = image.pixel(x, y) != first;
  EXPECT_TRUE(twoColours);
}

}  // namespace

#include "ControlTreeTest.moc"
