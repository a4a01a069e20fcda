// The image-trigger area control as its hosts see it: the dispatch
// interface as a meta-object (members, ids, types, events, identity), the
// named constituent controls with their ranges, the pad's drawing in
// pixels, and the mouse on the pad and a handle offscreen.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMetaClassInfo>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QTest>
#include <cstring>
#include <map>

#include "CommonSlider.h"
#include "DispatchInterface.h"
#include "GlintraPad.h"
#include "GlintraTextBox.h"
#include "IGlintraControl.h"
#include "UiTest.h"

namespace {

using qv::ui::testing::DispatchMember;
using qv::ui::testing::ExpectDispatchMembers;
using qv::ui::testing::FindMethod;
using qv::ui::testing::Parameters;
using qv::ui::testing::Screenshot;
using qv::ui::testing::UiTest;

// The ids are the hexadecimal form of the decimal numbers in the "DispId.N" class infos:
// 0x60030027 is 1610809383, the id of SetIGlintraControlText. Members marked true are properties
// and carry no parameter list. A change of an id, type or parameter name in the header has to be
// made here too.
const std::vector<DispatchMember> kMembers = {
    {"DO_MOUSEMOVE", 0x40030005, "bool", true, ""},
    {"SetIGlintraControlText", 0x60030027, "int", false, "QStringList str_Text, short int_Offset"},
    {"GTMaximumHeight", 0x68030002, "short", true, ""},
    {"MinimumThreshold", 0x68030001, "short", true, ""},
    {"GTMaximumArea", 0x68030000, "int", true, ""},
    {"PixelBufferFilled", 0x60030028, "int", false, "int enm_BixelBufferState"},
    {"SetGlintraSettings", 0x60030029, "int", false, "GlintraSettings typ_GlintraSettings"},
    {"SetCameraScanField", 0x6003002E, "QVariant", false, "CameraScanField typ_CameraScanField"},
    {"GetCameraScanField", 0x6003002F, "CameraScanField", false, ""},
    {"GetGlintraSettings", 0x60030030, "GlintraSettings", false, ""},
    {"Fire_StoreReferenceImageNow_Event", 0x60030033, "void", false, ""},
    {"RequestBuffer", 0x6003003A, "void", false, "qintptr* lBufferAddress, int* lBufferSize"},
    {"ReleaseConditionMethode", 0x6803003B, "int", true, ""},
};

// Reads the interface from the static meta-object alone, so no control is created and the fixture
// is not needed.
TEST(GlintraInterfaceTest, TheMembersEventsAndIdentityAreThoseOfTheTypeLibrary) {
  const QMetaObject& meta = IGlintraControl::staticMetaObject;
  std::map<QString, QString> infos;
  // classInfoOffset is the first class info of the control itself, which keeps those inherited
  // from its base classes out of the map.
  for (int i = meta.classInfoOffset(); i < meta.classInfoCount(); ++i) infos[meta.classInfo(i).name()] = meta.classInfo(i).value();
  ExpectDispatchMembers(meta, kMembers);
  // The let of MinimumThreshold by reference.
  EXPECT_EQ(Parameters(FindMethod(meta, "MinimumThreshold", QMetaMethod::Method)), "short* intNewValue");
  // The order matters, as the position in this list plus one is the event id.
  // PersistedPropertyChanged is a signal as well but has no "EventId.N" class info, so it does not
  // belong here.
  const std::pair<const char*, const char*> events[] = {
      {"RegionOfInterestChanged", "short int_Left, short int_Top, short int_Width, short int_Height"},
      {"ThresholdValueChanged", "short int_ThresholdValue"},
      {"ReleaseConditionChanged", "short int_ReleaseCondition"},
      {"StoreReferenceImageNow", ""},
  };
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(events[i].first);
    EXPECT_EQ(infos["EventId." + QString::number(i + 1)], events[i].first);
    const QMetaMethod signal = FindMethod(meta, events[i].first, QMetaMethod::Signal);
    // Ends the test here if the signal is not found, before its parameters are read from an
    // invalid method.
    ASSERT_TRUE(signal.isValid());
    EXPECT_EQ(Parameters(signal), events[i].second);
  }
  // A class info that is not there reads as an empty string through the map's operator[], so it
  // shows up as a failed comparison.
  EXPECT_EQ(infos["ProgId"], "GlintraControl.IGlintraControl");
  EXPECT_EQ(infos["ClassId"], "{4CCC02F9-69C1-415A-8EAD-99BE12E3C1D2}");
  EXPECT_EQ(infos["InterfaceId"], "{B476E685-B409-41D8-8F24-8DB4B0A3F6A0}");
  EXPECT_EQ(infos["EventsId"], "{F00F7A67-1FC2-4195-B4F1-A326CE0573B1}");
  EXPECT_EQ(infos["TypeLibraryId"], "{0A9733ED-F123-4AC4-A559-C5E2FF3EF921}");
  EXPECT_EQ(infos["Version"], "3.0.0.4");
  EXPECT_EQ(infos["Help"], "Glintra Control Version 3.0.4");
}

// Gives each test a new control that is already shown, so that the area is cut to its limits and
// the boxes are filled before the test body starts. Tests reach the constituent controls by object
// name, as the control has no accessors for them except for the pad.
class GlintraControlTest : public UiTest {
 protected:
  // The base class sets up first, as the control is a widget and is created on top of that. If the
  // window is not exposed in time, the fatal failure keeps the test body from running, while
  // TearDown still does.
  void SetUp() override {
    UiTest::SetUp();
    control = std::make_unique<IGlintraControl>();
    control->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(control.get()));
  }
  // The control is destroyed here by hand, since the member's own destructor would run only after
  // the base class has been torn down.
  void TearDown() override {
    control.reset();
    UiTest::TearDown();
  }
  // Searches all descendants by object name. An index below zero takes the first match; otherwise
  // the "Index" property tells apart widgets that share a name, such as the eight handles. A
  // widget without that property reads as 0 and so matches index 0.
  template <typename T = QWidget>
  T* Child(const char* name, int index = -1) {
    for (T* child : control->findChildren<T*>(name)) {
      if (index < 0 || child->property("Index").toInt() == index) return child;
    }
    // A fatal assertion cannot be used in a function that returns a value, so the failure is
    // recorded and null returned. Callers that go on to use the pointer have to check it first.
    ADD_FAILURE() << name << " " << index << " missing";
    return nullptr;
  }

  std::unique_ptr<IGlintraControl> control;
};

TEST_F(GlintraControlTest, TheConstituentControlsAreNamedWithTheirRanges) {
  for (const char* name : {"pic_Background", "shp_RegionOfInterest", "pic_Embellishment", "fra_RegionOfInterest",
                           "fra_GlintraOptions", "lbl_Left", "lbl_Top", "lbl_Width", "lbl_Height",
                           "lbl_ThresholdValue", "lbl_ReleaseCondition"}) {
    EXPECT_NE(Child(name), nullptr) << name;
  }
  for (int i = 0; i < 8; ++i) {
    QWidget* handle = Child("pic_DragAndDropBoxes", i);
    ASSERT_NE(handle, nullptr);
    // At 15 twips a pixel, 75 / 15 = 5.
    EXPECT_EQ(handle->size(), QSize(5, 5)) << "75 x 75 twips";
  }
  auto* threshold = Child<qv::ui::CommonSlider>("sld_Threshold");
  auto* release = Child<qv::ui::CommonSlider>("sld_ReleasCondition");
  ASSERT_TRUE(threshold && release);
  // Order of the four numbers: minimum, maximum, small change, large change. The key test further
  // down relies on the large changes of 8 and 5.
  EXPECT_EQ((std::vector<int>{threshold->Min(), threshold->Max(), threshold->SmallChange(), threshold->LargeChange()}),
            (std::vector<int>{1, 255, 1, 8}));
  EXPECT_EQ((std::vector<int>{release->Min(), release->Max(), release->SmallChange(), release->LargeChange()}),
            (std::vector<int>{1, 100, 1, 5}));
  // Shown: the area cut to the limits, the boxes showing it.
  EXPECT_EQ(Child<QLineEdit>("txt_Width")->text(), "200");
  EXPECT_EQ(Child<QLineEdit>("txt_Height")->text(), "160");
  EXPECT_EQ(Child<QLineEdit>("txt_Left")->text(), "0");
  EXPECT_EQ(control->GetGTMaximumHeight(), 160);
  // 6900 / 15 = 460 and 5520 / 15 = 368, the designed size of the pad.
  EXPECT_EQ(Child("pic_Background")->size(), QSize(460, 368)) << "6900 x 5520 twips";
}

TEST_F(GlintraControlTest, ThePadDrawsTheScanFieldInRedOnWhite) {
  // The frame from (200, 200) to (5278, 3920) twips: pixels 13 .. 352 and
  // 13 .. 261.
  const QImage& canvas = control->PadWidget()->Canvas();
  const QRgb red = qRgb(255, 0, 0);
  const QRgb white = qRgb(255, 255, 255);
  // Twips are rounded to the nearest pixel: 200 / 15 = 13.3 gives 13, 5278 / 15 = 351.9 gives 352
  // and 3920 / 15 = 261.3 gives 261. Each probe meets one side of the frame away from its corners.
  EXPECT_EQ(canvas.pixel(13, 150), red);
  EXPECT_EQ(canvas.pixel(352, 150), red);
  EXPECT_EQ(canvas.pixel(200, 13), red);
  EXPECT_EQ(canvas.pixel(200, 261), red);
  // One point inside the frame, one in the margin at its upper left and one beyond its lower right
  // corner: the frame is an outline and is not filled.
  EXPECT_EQ(canvas.pixel(200, 150), white);
  EXPECT_EQ(canvas.pixel(5, 5), white);
  EXPECT_EQ(canvas.pixel(400, 300), white);
  // The canvas is only the pad's own image; grabbing the whole control shows that it also gets
  // painted. The pixel positions match only at a device pixel ratio of 1.
  const QImage shown = control->grab().toImage();
  const QPoint pad = control->PadWidget()->pos();
  EXPECT_EQ(shown.pixel(pad + QPoint(352, 150)), red);
  EXPECT_EQ(shown.pixel(pad + QPoint(200, 150)), white);
  EXPECT_FALSE(Screenshot(control.get(), "glintra_control").isEmpty());
}

TEST_F(GlintraControlTest, TheAreaIsMovedOnThePadAndResizedWithAHandle) {
  QSignalSpy region(control.get(), &IGlintraControl::RegionOfInterestChanged);
  QSignalSpy store(control.get(), &IGlintraControl::StoreReferenceImageNow);
  QWidget* pad = control->PadWidget();
  // The shape (0, 0) 200 x 160 covers pixels 13 .. 81 and 13 .. 66.
  QTest::mousePress(pad, Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
  // The press at (40, 40) lies inside the shape and so starts a move. The handles stay hidden
  // until the button is released.
  EXPECT_TRUE(control->Model().Moving());
  EXPECT_FALSE(Child("pic_DragAndDropBoxes", 0)->isVisible());
  // Built by hand so that the left button counts as held while no button caused the event, which
  // is how Qt reports a drag. sendEvent delivers it at once, so the model can be checked on the
  // next line.
  QMouseEvent move(QEvent::MouseMove, QPointF(60, 40), pad->mapToGlobal(QPointF(60, 40)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(pad, &move);
  // 20 pixels are 300 twips: dx = floor(300 / 5.078125) = 59 -> 50.
  EXPECT_EQ(control->Model().GetArea().left, 50);
  QTest::mouseRelease(pad, Qt::LeftButton, Qt::NoModifier, QPoint(60, 40));
  // Press, one move and release together raise the area event twice, but the request for a
  // reference image only once.
  EXPECT_EQ(region.count(), 2);
  EXPECT_EQ(store.count(), 1);
  EXPECT_EQ(region.last()[0].toInt(), 50);
  EXPECT_EQ(Child<QLineEdit>("txt_Left")->text(), "50");

  // Handle 6 (middle right) dragged 10 pixels to the left.
  QWidget* handle = Child("pic_DragAndDropBoxes", 6);
  ASSERT_TRUE(handle->isVisible());
  const QPoint corner = handle->pos();
  // The press goes to the pad and not to the handle widget, at a point one pixel inside the
  // handle. The pad has to recognise the handle there and start a resize instead of a move.
  QTest::mousePress(pad, Qt::LeftButton, Qt::NoModifier, corner + QPoint(1, 1));
  EXPECT_TRUE(control->Model().Resizing());
  QMouseEvent drag(QEvent::MouseMove, QPointF(corner + QPoint(-9, 1)), pad->mapToGlobal(QPointF(corner + QPoint(-9, 1))),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(pad, &drag);
  EXPECT_EQ(region.count(), 2) << "none while resizing";
  // The area event of a resize comes with the release, unlike in the move above. The one mouse
  // move shortened the width by a single step of 10, from 200 to 190, although the pointer went 26
  // sensor pixels.
  QTest::mouseRelease(pad, Qt::LeftButton, Qt::NoModifier, corner + QPoint(-9, 1));
  EXPECT_FALSE(control->Model().Resizing());
  ASSERT_EQ(region.count(), 3);
  // -129.5 twips from the corner: px = round(-25.5) = -26, a step of -10.
  EXPECT_EQ(region.last()[2].toInt(), 190);
  EXPECT_EQ(store.count(), 2);
}

TEST_F(GlintraControlTest, ASmallerContainerGetsASmallerPadWithTheFramesBesideIt) {
  // 5680 x 4420 twips, as the trigger dialog gives it.
  control->resize(379, 295);
  QWidget* pad = Child("pic_Background");
  QWidget* region = Child("fra_RegionOfInterest");
  QWidget* options = Child("fra_GlintraOptions");
  ASSERT_TRUE(pad && region && options);
  // QRect's right() is the last column inside the rectangle, so the pad may end directly beside
  // the frame without overlapping it.
  EXPECT_LE(pad->geometry().right(), region->geometry().left());
  EXPECT_LE(region->geometry().right(), control->width());
  EXPECT_LE(options->geometry().bottom(), control->height());
  // The sensor's proportions kept (5:4), as SetCameraScanField keeps them.
  EXPECT_NEAR(double(pad->width()) / pad->height(), 1.25, 0.02);
  EXPECT_LT(control->Model().Pad().height, 5520);
  // The area's shape follows the new scale.
  const GlintraModel::Rect& shape = control->Model().Shape();
  // The area stays in sensor pixels and only its shape in twips is scaled. On the designed pad a
  // width of 200 is 200 * 5.078125 = 1015.625 twips.
  EXPECT_DOUBLE_EQ(shape.width, control->Model().GetArea().width * control->Model().ScaleX());
  EXPECT_FALSE(Screenshot(control.get(), "glintra_small").isEmpty());
  // Back at its own size the designed pad returns.
  control->resize(control->sizeHint());
  // Compared as exact doubles, so shrinking and growing again must leave no rounding behind.
  EXPECT_DOUBLE_EQ(control->Model().Pad().height, 5520);
  EXPECT_DOUBLE_EQ(control->Model().Pad().width, 6900);
}

TEST_F(GlintraControlTest, TheSliderKeysMoveOneStepTheWayTheirArrowsPoint) {
  // The end is a full step from the start even where a step the other way would leave the range.
  // PageUp from 4 with a large change of 8 gives 12, although 4 - 8 lies below the minimum of 1;
  // PageDown from 97 with 5 gives 92, although 102 lies above 100.
  struct Case {
    const char* slider;
    const char* box;
    int start;
    Qt::Key key;
    int end;
  };
  // The slider's own keys lower the value for Up and PageUp; the control
  // turns that round, and near an end stops one step from the start.
  const Case cases[] = {
      {"sld_Threshold", "txt_ThresholdValue", 10, Qt::Key_Up, 11},
      {"sld_Threshold", "txt_ThresholdValue", 1, Qt::Key_Up, 2},
      {"sld_Threshold", "txt_ThresholdValue", 255, Qt::Key_Down, 254},
      {"sld_Threshold", "txt_ThresholdValue", 100, Qt::Key_Down, 99},
      {"sld_Threshold", "txt_ThresholdValue", 4, Qt::Key_PageUp, 12},
      {"sld_Threshold", "txt_ThresholdValue", 20, Qt::Key_PageUp, 28},
      {"sld_Threshold", "txt_ThresholdValue", 250, Qt::Key_PageDown, 242},
      {"sld_Threshold", "txt_ThresholdValue", 100, Qt::Key_PageDown, 92},
      {"sld_ReleasCondition", "txt_ReleaseCondition", 50, Qt::Key_PageUp, 55},
      {"sld_ReleasCondition", "txt_ReleaseCondition", 1, Qt::Key_PageUp, 6},
      {"sld_ReleasCondition", "txt_ReleaseCondition", 97, Qt::Key_PageDown, 92},
      {"sld_ReleasCondition", "txt_ReleaseCondition", 50, Qt::Key_Home, 1},
      {"sld_ReleasCondition", "txt_ReleaseCondition", 50, Qt::Key_End, 100},
  };
  control->SetReleaseConditionMethode(RELEASE_CONDITION_RELATIVE);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.slider) + " from " + std::to_string(c.start) + " key " + std::to_string(c.key));
    auto* slider = Child<qv::ui::CommonSlider>(c.slider);
    ASSERT_NE(slider, nullptr);
    // The start value is set before the spies exist, so they record only what the key press
    // raises.
    slider->SetValue(c.start);
    QSignalSpy threshold(control.get(), &IGlintraControl::ThresholdValueChanged);
    QSignalSpy release(control.get(), &IGlintraControl::ReleaseConditionChanged);
    QTest::keyClick(slider, c.key);
    EXPECT_EQ(slider->Value(), c.end);
    EXPECT_EQ(Child<QLineEdit>(c.box)->text(), QString::number(c.end));
    QSignalSpy& events = std::string(c.slider) == "sld_Threshold" ? threshold : release;
    // A key may raise more than one event; only the last has to carry the final value, the same
    // one the slider and the box show.
    ASSERT_FALSE(events.isEmpty());
    EXPECT_EQ(events.last()[0].toInt(), c.end);
  }
  // Left by the last case of each slider, PageDown from 100 and End, so these two numbers depend
  // on the order of the cases.
  EXPECT_EQ(control->GetGlintraSettings().int_ThresholdValue, 92);
  EXPECT_EQ(control->GetGlintraSettings().int_ReleaseCondition, 100);
}

TEST_F(GlintraControlTest, TheBoxesTakeTypedDigitsAndApplyOnEnterOrWhenTheFocusLeaves) {
  // Only an active window has a focus widget, and the test depends on boxes gaining and losing the
  // focus.
  control->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(control.get()));
  QSignalSpy region(control.get(), &IGlintraControl::RegionOfInterestChanged);
  QSignalSpy store(control.get(), &IGlintraControl::StoreReferenceImageNow);
  QSignalSpy threshold(control.get(), &IGlintraControl::ThresholdValueChanged);
  auto* width = Child<GlintraTextBox>("txt_Width");
  auto* left = Child<GlintraTextBox>("txt_Left");
  ASSERT_TRUE(width && left);
  // The area shown: (0, 0) 200 x 160.
  width->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), width);
  // The box that had the focus first reported its loss.
  region.clear();
  store.clear();
  width->selectAll();
  // Each key with the width the model holds after it. 1 is raised to 10, 15 is cut to the step of
  // 10, the x is refused and changes nothing, and 150 is taken as it is.
  const std::pair<const char*, int> typed[] = {{"1", 10}, {"5", 10}, {"x", 10}, {"0", 150}};
  for (const auto& [key, applied] : typed) {
    QTest::keyClicks(width, key);
    EXPECT_EQ(control->Model().GetArea().width, applied) << key;
  }
  EXPECT_EQ(width->text(), "150") << "the letter did not appear";
  // The box keeps the text as typed while the model already holds the snapped width. Writing 10
  // back at this point would spoil the next digit.
  QTest::keyClick(width, Qt::Key_Backspace);
  EXPECT_EQ(width->text(), "15");
  QTest::keyClicks(width, "0");
  // Typing changes the model without an event; hosts hear of the new width only when the focus
  // leaves the box on the next line.
  EXPECT_TRUE(region.isEmpty());
  left->setFocus();
  ASSERT_EQ(region.count(), 1);
  EXPECT_EQ(region.last()[2].toInt(), 150);
  EXPECT_EQ(store.count(), 1);

  // Enter applies and keeps the focus: 55 snapped to 50.
  left->selectAll();
  QTest::keyClicks(left, "55");
  QTest::keyClick(left, Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), left);
  EXPECT_EQ(left->text(), "50");
  ASSERT_EQ(region.count(), 2);
  EXPECT_EQ(region.last()[0].toInt(), 50);
  EXPECT_EQ(store.count(), 2);

  // Typing 300 raises no event before Enter, hence the single one with the value cut to the
  // maximum of 255. Key_Enter is the key of the number pad, while Key_Return above is the main
  // one.
  auto* box = Child<GlintraTextBox>("txt_ThresholdValue");
  box->setFocus();
  box->selectAll();
  QTest::keyClicks(box, "300");
  QTest::keyClick(box, Qt::Key_Enter);
  EXPECT_EQ(box->text(), "255");
  EXPECT_EQ(Child<qv::ui::CommonSlider>("sld_Threshold")->Value(), 255);
  ASSERT_EQ(threshold.count(), 1);
  EXPECT_EQ(threshold.last()[0].toInt(), 255);
}

TEST_F(GlintraControlTest, AComparisonByTheHostMovesBothSliders) {
  // Area 20 x 2 with segments of 10 (the host's calls, as the trigger
  // dialog makes them), reference bytes 100.
  control->SetReleaseConditionMethode(RELEASE_CONDITION_RELATIVE);
  ASSERT_EQ(control->SetGlintraSettings({300, 200, 20, 2, 30, 50}), 0);
  // Passed by address because the let writes the clamped value back, so it has to be a variable.
  short minimum = 2;
  control->MinimumThreshold(&minimum);
  QSignalSpy threshold(control.get(), &IGlintraControl::ThresholdValueChanged);
  QSignalSpy release(control.get(), &IGlintraControl::ReleaseConditionChanged);
  // Plays the host for one picture: asks for the buffer, fills it and reports its state. The whole
  // buffer is set to 100 each time, so changes from the picture before do not carry over. The
  // memory belongs to the control and is not freed here.
  auto handOver = [&](int state, const std::vector<std::pair<int, uint8_t>>& bytes) {
    qintptr address = 0;
    int size = 0;
    control->RequestBuffer(&address, &size);
    // One byte a pixel: 20 * 2 = 40.
    EXPECT_EQ(size, 40);
    auto* pixels = reinterpret_cast<uint8_t*>(address);
    std::fill(pixels, pixels + size, uint8_t(100));
    for (const auto& [index, value] : bytes) pixels[index] = value;
    return control->PixelBufferFilled(state);
  };
  // With 20 bytes a row, index 13 lies in the first row and 30 to 39 are the second half of the
  // second. The first differs from the reference by 30, the ten others by 5 each.
  std::vector<std::pair<int, uint8_t>> changed = {{13, 130}};
  for (int i = 30; i <= 39; ++i) changed.push_back({i, 105});
  ASSERT_EQ(handOver(ORIGINAL_PICTURE, {}), 0);
  ASSERT_EQ(handOver(SEQUENCE_COMPARE_PICTURE, changed), 0);
  // The last picture equals the reference, so the suggested values stem from the differences in
  // the picture before it.
  ASSERT_EQ(handOver(END_COMPARE_PICTURE, {}), 0);
  EXPECT_EQ(Child<qv::ui::CommonSlider>("sld_Threshold")->Value(), 9);
  EXPECT_EQ(Child<qv::ui::CommonSlider>("sld_ReleasCondition")->Value(), 25);
  EXPECT_EQ(Child<QLineEdit>("txt_ThresholdValue")->text(), "9");
  EXPECT_EQ(Child<QLineEdit>("txt_ReleaseCondition")->text(), "25");
  ASSERT_FALSE(threshold.isEmpty());
  ASSERT_FALSE(release.isEmpty());
  EXPECT_EQ(threshold.last()[0].toInt(), 9);
  EXPECT_EQ(release.last()[0].toInt(), 25);
  EXPECT_FALSE(Screenshot(control.get(), "glintra_after_comparison").isEmpty());
}

}  // namespace
