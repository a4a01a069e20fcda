// The component factory makes a Pictor from its library by both of its ids
// and refuses an unknown one; its members are reached by name.

#include <gtest/gtest.h>

#include <QWidget>
#include <memory>

#include "ComponentFactory.h"

namespace {

using qv::platform::ComponentFactory;
namespace LateBound = qv::platform::LateBound;

TEST(ControlFactoryTest, BothIdsMakeAPictorAndAnUnknownOneNothing) {
  for (const char* id : {"PICTORLib.Pictor", "PICTOR.PictorCtrl.1"}) {
    SCOPED_TRACE(id);
    QString message;
    std::unique_ptr<QWidget> control(ComponentFactory::CreateControl(id, nullptr, &message));
    ASSERT_NE(control, nullptr) << message.toStdString();
    EXPECT_STREQ(control->metaObject()->className(), "Pictor");
  }
  QString message;
  EXPECT_EQ(ComponentFactory::CreateControl("PICTOR.Nope", nullptr, &message), nullptr);
  EXPECT_TRUE(message.contains("PICTOR.Nope")) << message.toStdString();
}

TEST(ControlFactoryTest, MembersAreReachedByNameWithoutCase) {
  std::unique_ptr<QWidget> control(ComponentFactory::CreateControl("PICTORLib.Pictor", nullptr));
  ASSERT_NE(control, nullptr);
  QString message;
  // The type library spells identifier 12 InfoTextVisible.
  ASSERT_TRUE(LateBound::Set(control.get(), "InfoTextVisible", true, &message)) << message.toStdString();
  QVariant value;
  ASSERT_TRUE(LateBound::Get(control.get(), "infotextvisible", value, &message));
  EXPECT_TRUE(value.toBool());

  std::vector<uint8_t> frame(32 * 4, 77);
  QVariantList arguments{QVariant::fromValue(reinterpret_cast<qintptr>(frame.data())), 32, 4, 8};
  QVariant result;
  ASSERT_TRUE(LateBound::Call(control.get(), "setcolorpicture", arguments, &result, &message)) << message.toStdString();
  EXPECT_TRUE(result.toBool());
  arguments = {3, 2};
  ASSERT_TRUE(LateBound::Call(control.get(), "GetGreyLevel", arguments, &result));
  EXPECT_EQ(result.toInt(), 77);
  // Out-arguments come back; a raised error fails the call with its text.
  arguments = {0.0, 0.0, 0.0};
  ASSERT_TRUE(LateBound::Call(control.get(), "GetBayerFactors", arguments, nullptr, &message));
  EXPECT_EQ(arguments[1].toDouble(), 1.0);
  EXPECT_FALSE(LateBound::Set(control.get(), "BufferFillMode", 7, &message));
  EXPECT_TRUE(message.contains("Ungültiger BufferFillMode!")) << message.toStdString();
  arguments = {};
  EXPECT_TRUE(LateBound::Call(control.get(), "refresh", arguments, nullptr, &message)) << message.toStdString();
}

}  // namespace
