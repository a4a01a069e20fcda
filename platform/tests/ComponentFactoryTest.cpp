// The component factory: the control table, components from a plug-in in a
// temporary $DRAVENOR_ROOT/Binaries, and members got, set and called by name
// without case, with by-reference arguments and raised errors.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTextEdit>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>

#include "ComponentFactory.h"
#include "Environment.h"

namespace {

using qv::platform::ComponentFactory;
namespace LateBound = qv::platform::LateBound;

// The class id that the test plug-in copied by SetUp serves.
constexpr const char* kReaderId = "{5a3c9e21-0b7d-4f6a-9c1e-2d4b6f8a0c13}";

// Ids of different forms and case lead to the same library name. The last one shows that a known
// first part is not enough: "PICTOR.Nope" gives an empty name.
TEST(ComponentFactoryTest, ControlIdsMapToTheirLibrariesWithoutCase) {
  EXPECT_EQ(ComponentFactory::ControlLibrary("PICTORLib.Pictor"), "Pictor");
  EXPECT_EQ(ComponentFactory::ControlLibrary("pictor.pictorctrl.1"), "Pictor");
  EXPECT_EQ(ComponentFactory::ControlLibrary("GlintraControl.IGlintraControl"), "GlintraControl");
  EXPECT_EQ(ComponentFactory::ControlLibrary("ScrollBarDnr.ScrollBarDravenor"), "ScrollBarDnr");
  EXPECT_EQ(ComponentFactory::ControlLibrary("PICTOR.Nope"), "");
}

// Beside the null result, the message must hold the id, so that whoever reports it can say which
// control was missing.
TEST(ComponentFactoryTest, AnUnknownControlGivesNullAndNamesIt) {
  QString message;
  EXPECT_EQ(ComponentFactory::CreateControl("PICTOR.Nope", nullptr, &message), nullptr);
  EXPECT_TRUE(message.contains("PICTOR.Nope")) << message.toStdString();
}

// A member found once is looked up again by its object's class: the same
// name on another class calls that class's member.
TEST(ComponentFactoryTest, TheSameNameOnAnotherClassCallsThatClassesMember) {
  QLabel label;
  QTextEdit edit;
  QVariantList none;
  QString message;
  // The second round runs when "clear" has already been looked up on both classes. A lookup
  // remembered by name alone would then call the wrong class's member.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    label.setText("label");
    edit.setPlainText("edit");
    ASSERT_TRUE(LateBound::Call(&label, "clear", none, nullptr, &message)) << message.toStdString();
    EXPECT_TRUE(label.text().isEmpty());
    // The editor still has its text, so the call reached the label and nothing else.
    EXPECT_EQ(edit.toPlainText(), "edit");
    ASSERT_TRUE(LateBound::Call(&edit, "clear", none, nullptr, &message)) << message.toStdString();
    EXPECT_TRUE(edit.toPlainText().isEmpty());
  }
}

// Gives each test a temporary root whose Binaries folder holds the test plug-in and a decoy file,
// and points DRAVENOR_ROOT at it. The variable belongs to the whole process, so TearDown removes
// it again.
class ComponentPluginTest : public ::testing::Test {
 protected:
  // A failed ASSERT here skips the test body, but TearDown still runs; unsetting a variable that
  // was not yet set does no harm.
  void SetUp() override {
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(QDir(root.path()).mkpath("Binaries"));
    // The plug-in is taken from beside the running test program, so the build has to place it
    // there.
    const QString plugin = QDir(QString::fromStdString(qv::platform::ProgramFolder().string())).filePath("libQvComponentTest.so");
    ASSERT_TRUE(QFile::copy(plugin, QDir(root.path()).filePath("Binaries/libQvComponentTest.so"))) << plugin.toStdString();
    // A file of another name is no component plug-in and is not loaded.
    QFile other(QDir(root.path()).filePath("Binaries/libQvCamBroken.so"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("not a library");
    ::setenv("DRAVENOR_ROOT", root.path().toLocal8Bit().constData(), 1);
  }
  void TearDown() override { ::unsetenv("DRAVENOR_ROOT"); }

  // Deletes the folder with its contents when the fixture is destroyed, which is after TearDown.
  QTemporaryDir root;
};

TEST_F(ComponentPluginTest, AComponentIsMadeByItsClassIdAndItsMembersReachedByName) {
  QString message;
  // The caller owns the new object, hence the unique_ptr.
  std::unique_ptr<QObject> reader(ComponentFactory::CreateObject(kReaderId, &message));
  ASSERT_NE(reader, nullptr) << message.toStdString();

  QVariant value;
  // The property is reached as "colormode", "COLORMODE" and "ColorMode" in turn. It starts at 1,
  // and the last read must see the 3 written under another spelling.
  ASSERT_TRUE(LateBound::Get(reader.get(), "colormode", value, &message)) << message.toStdString();
  EXPECT_EQ(value.toInt(), 1);
  ASSERT_TRUE(LateBound::Set(reader.get(), "COLORMODE", 3, &message)) << message.toStdString();
  ASSERT_TRUE(LateBound::Get(reader.get(), "ColorMode", value));
  EXPECT_EQ(value.toInt(), 3);
  // A property without a setter refuses the write, and the message gives the reason.
  EXPECT_FALSE(LateBound::Set(reader.get(), "Name", "x", &message));
  EXPECT_TRUE(message.contains("read-only")) << message.toStdString();

  QVariantList arguments{QString("E:")};
  QVariant result;
  ASSERT_TRUE(LateBound::Call(reader.get(), "opencard", arguments, &result, &message)) << message.toStdString();
  EXPECT_EQ(result.toInt(), 0);

  // Pointer parameters take their argument's value and hand back what the
  // member wrote.
  arguments = {0, 41, 0.0};
  ASSERT_TRUE(LateBound::Call(reader.get(), "FrameGeometry", arguments, &result, &message)) << message.toStdString();
  EXPECT_TRUE(result.toBool());
  // The list itself is changed by the call: the first and third values are replaced (0 by 1280,
  // 0.0 by 2.5), while the second is read and written back one higher, 41 to 42. Arguments that
  // are needed again must be set anew, as is done for the next call.
  EXPECT_EQ(arguments[0].toInt(), 1280);
  EXPECT_EQ(arguments[1].toInt(), 42);
  EXPECT_DOUBLE_EQ(arguments[2].toDouble(), 2.5);

  arguments = {3};
  ASSERT_TRUE(LateBound::Call(reader.get(), "framepointer", arguments, &result));
  // Read as a 64-bit integer; the argument 3 gives 48.
  EXPECT_EQ(result.toLongLong(), 48);
}

// Covers two kinds of failure: a member that runs and raises an error, and a call that finds no
// fitting member. Both return false with a message.
TEST_F(ComponentPluginTest, UnknownMembersAndRaisedErrorsFailTheCallWithAMessage) {
  std::unique_ptr<QObject> reader(ComponentFactory::CreateObject(kReaderId));
  ASSERT_NE(reader, nullptr);
  QString message;
  QVariantList none;
  // The error's own text must reach the message. The result pointer may be null when no result is
  // wanted.
  EXPECT_FALSE(LateBound::Call(reader.get(), "Fail", none, nullptr, &message));
  EXPECT_TRUE(message.contains("nothing there")) << message.toStdString();
  // The record is cleared before the next call.
  QVariant value;
  EXPECT_TRUE(LateBound::Get(reader.get(), "ColorMode", value, &message));

  EXPECT_FALSE(LateBound::Call(reader.get(), "Nope", none, nullptr, &message));
  EXPECT_TRUE(message.contains("Nope")) << message.toStdString();
  // The name exists, but the member takes one argument and gets none, so the name alone does not
  // make a match.
  EXPECT_FALSE(LateBound::Call(reader.get(), "OpenCard", none, nullptr, &message)) << "wrong argument count";
  EXPECT_FALSE(LateBound::Get(reader.get(), "Missing", value, &message));
  EXPECT_TRUE(message.contains("Missing"));
}

// Reaches members by number instead of by name; the numbers stand in the class info of the
// object's class.
TEST_F(ComponentPluginTest, MembersAreReachedByTheDispatchIdentifiersTheirClassInfosName) {
  std::unique_ptr<QObject> reader(ComponentFactory::CreateObject(kReaderId));
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(LateBound::MemberOfDispId(reader.get(), 0x68030000), "ColorMode");
  // An identifier that no member carries gives an empty name.
  EXPECT_EQ(LateBound::MemberOfDispId(reader.get(), 0x68030001), "");
  QString message;
  // The value written by identifier is read back by identifier, so both must lead to the same
  // property.
  ASSERT_TRUE(LateBound::SetById(reader.get(), 0x68030000, 7, &message)) << message.toStdString();
  QVariant value;
  ASSERT_TRUE(LateBound::GetById(reader.get(), 0x68030000, value, &message));
  EXPECT_EQ(value.toInt(), 7);
  QVariantList arguments{QString("E:")};
  QVariant result;
  // The identifier reaches a method that takes its arguments from a list and returns a result, as
  // a call by name does.
  ASSERT_TRUE(LateBound::CallById(reader.get(), 0x60030029, arguments, &result, &message)) << message.toStdString();
  EXPECT_EQ(result.toInt(), 0);
  EXPECT_FALSE(LateBound::CallById(reader.get(), 0x6003002A, arguments, &result, &message));
  // The message gives the identifier in small hex digits with "0x" in front; the comparison
  // depends on that form.
  EXPECT_TRUE(message.contains("0x6003002a")) << message.toStdString();
}

// Tells two failures apart by their message: an id that no plug-in knows, and a root folder that
// is not set.
TEST_F(ComponentPluginTest, AClassIdNoPlugInServesGivesNullAndNamesIt) {
  QString message;
  EXPECT_EQ(ComponentFactory::CreateObject("{00000000-0000-0000-0000-000000000000}", &message), nullptr);
  EXPECT_TRUE(message.contains("{00000000-0000-0000-0000-000000000000}")) << message.toStdString();
  ::unsetenv("DRAVENOR_ROOT");
  // This id could be served while the variable was set. That it now fails in the same process
  // shows that the root is looked up at the call and not kept from the one before.
  EXPECT_EQ(ComponentFactory::CreateObject(kReaderId, &message), nullptr);
  EXPECT_TRUE(message.contains("DRAVENOR_ROOT")) << message.toStdString();
}

}  // namespace
