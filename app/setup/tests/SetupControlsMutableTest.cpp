#include <gtest/gtest.h>

#include <stdexcept>

#include "SetupControls.h"

namespace {

// A form's code that writes a control's fields itself: the control counts
// as changed in every property, so that a window that shows only what the
// code changed shows it; the others stay as shown.
TEST(SetupControlsMutable, AControlWrittenDirectlyIsMarkedChangedInEveryProperty) {
  SetupControls c;
  c.Add("lblValue", 2, SetupControls::Kind::Label, {}, 0, 0, 600, 255, "before");
  c.Add("lblOther", -1, SetupControls::Kind::Label, {}, 0, 300, 600, 255, "other");
  c.ClearDirty();
  c.Mutable(SetupControls::Key("lblValue", 2)).caption = "after";
  EXPECT_EQ(c("lblValue", 2).caption, "after");
  EXPECT_EQ(c("lblValue", 2).dirty, static_cast<uint32_t>(SetupControls::P_ALL));
  EXPECT_EQ(c("lblOther").dirty, 0u);
  EXPECT_THROW(c.Mutable("lblValue"), std::out_of_range) << "the array itself is no control";
}

}  // namespace
