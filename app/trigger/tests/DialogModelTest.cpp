#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>

#include "dialogs/DialogModel.h"

namespace {

using Kind = DialogModel::Kind;
using Property = SetupControls::Property;

// A dialog's controls kept by element name: a single control and array
// members, as the dialog's code and the form window find them.
TEST(DialogModelTest, ControlsByElementNameWithTheirNameAndIndex) {
  DialogModel c;
  c.Add("fraBox", Kind::Frame, "", 0, 0, 3000, 2000, "Box");
  c.Add("optMode(1)", Kind::Option, "fraBox", 120, 300, 1500, 255, "one");
  c.Add("txtValue", Kind::TextBox, "fraBox", 120, 600, 900, 285, "12");
  const struct {
    const char* element;
    const char* name;
    int index;
    Kind kind;
    const char* caption;
  } cases[] = {
      {"fraBox", "fraBox", -1, Kind::Frame, "Box"},
      {"optMode(1)", "optMode", 1, Kind::Option, "one"},
      {"txtValue", "txtValue", -1, Kind::TextBox, "12"},  // a text box's text
  };
  for (const auto& expected : cases) {
    SCOPED_TRACE(expected.element);
    ASSERT_TRUE(c.Has(expected.element));
    const DialogModel::Control& control = std::as_const(c)(expected.element);
    EXPECT_EQ(control.name, expected.name);
    EXPECT_EQ(control.index, expected.index);
    EXPECT_EQ(control.kind, expected.kind);
    EXPECT_EQ(control.caption, expected.caption);
    EXPECT_EQ(control.largeChange, 5);
    EXPECT_EQ(SetupControls::Key(control.name, control.index), expected.element);
    EXPECT_EQ(&c.Controls().ByKey(expected.element), &control);
  }
  EXPECT_EQ(&c("optMode", 1), &c("optMode(1)"));
  EXPECT_EQ(c("optMode(1)").parent, "fraBox");
  EXPECT_EQ(c.Names(), (std::vector<std::string>{"fraBox", "optMode(1)", "txtValue"}));
  EXPECT_FALSE(c.Has("optMode(0)"));
  EXPECT_THROW(c("optMode(0)"), std::out_of_range);
  EXPECT_THROW(std::as_const(c)("optMode"), std::out_of_range);
}

// What the code reaches to write is shown anew in every property; what it
// only reads stays as the window left it.
TEST(DialogModelTest, WritableAccessMarksTheControlToBeShown) {
  DialogModel c;
  c.Add("txtValue", Kind::TextBox, "", 120, 600, 900, 285);
  c.Add("lblValue", Kind::Label, "", 120, 900, 900, 255);
  c.Controls().ClearDirty();
  EXPECT_EQ(std::as_const(c)("txtValue").caption, "");
  EXPECT_EQ(c.Controls().ByKey("txtValue").dirty, 0u);
  c("txtValue").caption = "7";
  EXPECT_EQ(c.Controls().ByKey("txtValue").dirty, static_cast<uint32_t>(Property::P_ALL));
  EXPECT_EQ(c.Controls().ByKey("lblValue").dirty, 0u);
}

}  // namespace
