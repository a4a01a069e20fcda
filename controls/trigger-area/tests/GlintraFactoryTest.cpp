// The component factory makes the image-trigger area control from its
// library by its id; a host drives it as the trigger dialog does, by member
// name and by dispatch identifier, with the records in QVariants, and hears
// its events by name.

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "ComponentFactory.h"
#include "GlintraTypes.h"
#include "UiTest.h"

namespace {

using qv::platform::ComponentFactory;
using qv::ui::testing::Screenshot;
using qv::ui::testing::UiTest;
namespace LateBound = qv::platform::LateBound;

// Each test gets a new control made by the factory inside a plain host widget, and reaches it
// solely through LateBound and Qt signals, never through the control's own C++ type. Arguments and
// results therefore all pass through QVariants, the records included.
class GlintraFactoryTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // The record types are registered before the factory runs and before a test wraps a record in
    // a QVariant.
    RegisterGlintraTypes();
    form = std::make_unique<QWidget>();
    form->setObjectName("frmHost");
    QString message;
    control = ComponentFactory::CreateControl("GlintraControl.IGlintraControl", form.get(), &message);
    ASSERT_NE(control, nullptr) << message.toStdString();
    control->setObjectName("IGlintraControl1");
    form->resize(control->sizeHint());
  }
  // Takes the argument list by value, so whatever a member writes back into it is lost; a test
  // that needs written-back values calls LateBound::Call with a list of its own. A failed call is
  // reported but does not stop the test.
  QVariant Call(const char* name, QVariantList arguments = {}) {
    QVariant result;
    QString message;
    EXPECT_TRUE(LateBound::Call(control, name, arguments, &result, &message)) << name << ": " << message.toStdString();
    return result;
  }

  std::unique_ptr<QWidget> form;
  QWidget* control = nullptr;
};

TEST_F(GlintraFactoryTest, AHostSetsTheControlUpByNameAndByIdentifier) {
  EXPECT_STREQ(control->metaObject()->className(), "IGlintraControl");
  QString message;
  // With the absolute method the release condition counts segments. 200 x 100 on the default step
  // of 10 gives 2000 segments, so 500 is held as 25 % and reads back as exactly 500.
  ASSERT_TRUE(LateBound::Set(control, "ReleaseConditionMethode", RELEASE_CONDITION_ABSOLUTE, &message));
  CameraScanField scan;
  scan.int_Width = 1280;
  scan.int_Height = 1024;
  Call("SetCameraScanField", {QVariant::fromValue(scan)});
  // Both limits are raised before the settings are sent: 200 x 100 = 20000 pixels fits into 20480
  // and would otherwise still be measured against the limits of a new instance.
  ASSERT_TRUE(LateBound::Set(control, "GTMaximumArea", 20480, &message)) << message.toStdString();
  // The name is written in lower case on purpose of the check: member lookup ignores case.
  ASSERT_TRUE(LateBound::Set(control, "gtmaximumheight", 1024, &message)) << message.toStdString();
  EXPECT_EQ(Call("SetGlintraSettings", {QVariant::fromValue(GlintraSettings{100, 50, 200, 100, 30, 500})}).toInt(), 0);
  const GlintraSettings byName = Call("GetGlintraSettings").value<GlintraSettings>();
  EXPECT_EQ(byName, (GlintraSettings{100, 50, 200, 100, 30, 500}));

  // The same call by dispatch identifier.
  QVariantList arguments{QVariant::fromValue(GlintraSettings{300, 60, 120, 40, 30, 24})};
  QVariant result;
  // 120 x 40 has 480 segments, so a release of 24 is a whole 5 % and survives the conversion in
  // both directions.
  ASSERT_TRUE(LateBound::CallById(control, 0x60030029, arguments, &result, &message)) << message.toStdString();
  EXPECT_EQ(result.toInt(), 0);
  arguments = {};
  ASSERT_TRUE(LateBound::CallById(control, 0x60030030, arguments, &result, &message));
  EXPECT_EQ(result.value<GlintraSettings>(), (GlintraSettings{300, 60, 120, 40, 30, 24}));
  QVariant area;
  ASSERT_TRUE(LateBound::GetById(control, 0x68030000, area, &message));
  EXPECT_EQ(area.toInt(), 20480);

  // The let of MinimumThreshold writes the clamped value back.
  arguments = {300};
  // Called with one argument, the property acts as its let. The list must be a variable here,
  // because 300 comes back in it as 255.
  ASSERT_TRUE(LateBound::Call(control, "MinimumThreshold", arguments, nullptr, &message)) << message.toStdString();
  EXPECT_EQ(arguments[0].toInt(), 255);
  QVariant threshold;
  ASSERT_TRUE(LateBound::Get(control, "MinimumThreshold", threshold));
  EXPECT_EQ(threshold.toInt(), 255);

  arguments = {QStringList{"Links", "Oben", "Breite", "Höhe", "Schwelle", "Auslösung", "Optionen", "Bereich"}, 0};
  ASSERT_TRUE(LateBound::Call(control, "SetIGlintraControlText", arguments, &result, &message)) << message.toStdString();
  EXPECT_EQ(result.toInt(), 0);

  // The buffer for the area: its address and size come back.
  arguments = {qintptr(0), 0};
  // The size is one byte per pixel of the area set last, 120 x 40 = 4800, not of the first one.
  ASSERT_TRUE(LateBound::Call(control, "RequestBuffer", arguments, nullptr, &message)) << message.toStdString();
  EXPECT_NE(arguments[0].toLongLong(), 0);
  EXPECT_EQ(arguments[1].toInt(), 120 * 40);
  EXPECT_EQ(Call("PixelBufferFilled", {ORIGINAL_PICTURE}).toInt(), 0);

  const CameraScanField back = Call("GetCameraScanField").value<CameraScanField>();
  EXPECT_EQ(back.int_Width, 1280);
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  EXPECT_FALSE(Screenshot(form.get(), "glintra_factory_german").isEmpty());
}

TEST_F(GlintraFactoryTest, AFailedMemberFailsTheCallAndItsEventsReachTheHost) {
  CameraScanField flat;
  // The pad's proportions are computed with the sensor height as divisor, so 0 ends the member and
  // the late-bound call returns false with the error's text.
  flat.lng_Sensor_Height = 0;
  QVariantList arguments{QVariant::fromValue(flat)};
  QString message;
  EXPECT_FALSE(LateBound::Call(control, "SetCameraScanField", arguments, nullptr, &message));
  EXPECT_TRUE(message.contains("Division by zero")) << message.toStdString();
  arguments = {};
  QVariant result;
  // Reading LastError through LateBound is itself a call, so a host has to take the error from the
  // message of the call that failed.
  ASSERT_TRUE(LateBound::Call(control, "LastError", arguments, &result, &message));
  EXPECT_EQ(result.toInt(), 0) << "the record is cleared before each call";

  // The flat record stayed stored although its call failed; a default one replaces it before the
  // settings are used again.
  Call("SetCameraScanField", {QVariant::fromValue(CameraScanField{})});
  QSignalSpy store(control, SIGNAL(StoreReferenceImageNow()));
  QSignalSpy threshold(control, SIGNAL(ThresholdValueChanged(short)));
  Call("Fire_StoreReferenceImageNow_Event");
  EXPECT_EQ(store.count(), 1);
  Call("SetGlintraSettings", {QVariant::fromValue(GlintraSettings{0, 0, 100, 10, 77, 50})});
  // How often the event is raised is left open; what counts is that the last one carries the new
  // threshold.
  ASSERT_GE(threshold.count(), 1);
  EXPECT_EQ(threshold.last()[0].toInt(), 77);
}

}  // namespace
