// The colours of a form's control after its code gave it colours of its own
// and then the system's again: every role of every colour group is the
// application's again, in the camera setup dialog as in a service form's
// window (the about box).

#include <gtest/gtest.h>

#include <QWidget>
#include <algorithm>
#include <functional>
#include <string>

#include "AboutView.h"
#include "CameraSetupFixture.h"
#include "CameraSetupView.h"
#include "FormControls.h"
#include "UiTest.h"

namespace {

using qv::ui::testing::PaletteDifferences;

constexpr uint32_t kRed = 0x0000FF, kGreen = 0x00FF00;
constexpr uint32_t kSystemText = 0x80000012, kSystemFace = 0x8000000F;

class FormColours : public CameraSetupFixture {
 protected:
  void TearDown() override {
    about.Unload();
    CameraSetupFixture::TearDown();
  }
  // The control shown in red on green, then in the system's colours again.
  void Recolour(QWidget* window, SetupControls& c, const std::function<void()>& refresh, const char* name) {
    QWidget* widget = qv::ui::FindControl(window, name).Widget();
    ASSERT_NE(widget, nullptr) << name;
    EXPECT_EQ(PaletteDifferences(*widget), std::vector<std::string>{}) << name << " as loaded";
    c.SetForeColor(name, -1, kRed);
    c.SetBackColor(name, -1, kGreen);
    refresh();
    const std::vector<std::string> coloured = PaletteDifferences(*widget);
    EXPECT_NE(std::find(coloured.begin(), coloured.end(), "Active/WindowText"), coloured.end()) << name;
    EXPECT_NE(std::find(coloured.begin(), coloured.end(), "Active/Window"), coloured.end()) << name;
    c.SetForeColor(name, -1, kSystemText);
    c.SetBackColor(name, -1, kSystemFace);
    refresh();
    EXPECT_EQ(PaletteDifferences(*widget), std::vector<std::string>{}) << name << " back in the system's colours";
  }

  AboutForm about;
};

TEST_F(FormColours, AControlBackInTheSystemColoursTakesEveryColourOfThePaletteAgain) {
  Camera("2");
  QWidget* setup = Open();
  ASSERT_NE(setup, nullptr);
  auto* setupView = qobject_cast<CameraSetupView*>(setup);
  ASSERT_NE(setupView, nullptr);
  for (const char* name : {"lblTrigger", "lblSyncIn"})
    Recolour(setup, Dialog().c, [setupView] { setupView->Refresh(); }, name);

  about.Show(nullptr);
  auto* aboutView = qobject_cast<AboutView*>(about.Widget());
  ASSERT_NE(aboutView, nullptr);
  for (const char* name : {"lblCameraTemperature", "lblVersion"})
    Recolour(aboutView, about.Model()->c, [aboutView] { aboutView->Refresh(); }, name);
}

}  // namespace
