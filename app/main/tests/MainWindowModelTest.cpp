#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

#include "testing/ServicesFixture.h"
#include "window/MainWindowModel.h"

namespace {

using Kind = MainWindowModel::Kind;

class MainWindowModelTest : public ServicesFixture {
 protected:
  MainWindowModel m;
};

// The window's controls as the forms' control model keeps them: an element
// of a control array is the array's name with its index, found by the name
// its widget carries ("name(i)") and by name and index alike.
TEST_F(MainWindowModelTest, AnArraysElementsAreTheirArraysNameWithTheirIndex) {
  struct Case {
    const char* name;
    int index;
    Kind kind;
    const char* parent;
  };
  const Case cases[] = {
      {"lblMIF", 1, Kind::Label, "picToolBar"},       {"cmdSequnce", 10, Kind::Button, "picRingInfo"},
      {"mnuMarker", 4, Kind::MenuItem, "mnuPlay"},    {"mnuTestIt", 18, Kind::MenuItem, "mnuTest"},
      {"hsbFrame", -1, Kind::Slider, "picRingInfo"},  {"tmrRecord", -1, Kind::Timer, ""},
  };
  for (const Case& c : cases) {
    const std::string key = c.index < 0 ? c.name : MainWindowModel::Element(c.name, c.index);
    SCOPED_TRACE(key);
    const MainWindowModel::Control& control = std::as_const(m)(key);
    EXPECT_EQ(control.name, c.name);
    EXPECT_EQ(control.index, c.index);
    EXPECT_EQ(control.kind, c.kind);
    EXPECT_EQ(control.parent, c.parent);
    if (c.index >= 0) {
      EXPECT_EQ(&m(c.name, c.index), &control);
    }
    EXPECT_EQ(std::count(m.Names().begin(), m.Names().end(), key), 1);
  }
  EXPECT_EQ(MainWindowModel::Element("mnuMarker", 0), "mnuMarker(0)");
  EXPECT_FALSE(m.Has("lblMIF")) << "the array itself is no control";
  EXPECT_THROW(m("lblMIF"), std::out_of_range);
}

TEST_F(MainWindowModelTest, TheMarkerItemsShowTheirNumbers) {
  const char* const captions[] = {"No", "1", "2 ", "3", "4"};
  for (int i = 0; i <= 4; ++i) EXPECT_EQ(m("mnuMarker", i).caption, captions[i]) << i;
}

}  // namespace
