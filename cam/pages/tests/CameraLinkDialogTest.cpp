// The Camera Link and LVDS camera types' part of the configuration dialog
// without windows (127.0.120.20 on): no properties page for exactly these
// types, their page with its template, fill and apply.

#include <gtest/gtest.h>

#include "CameraLinkLimits.h"
#include "CameraSideRecord.h"
#include "DialogTestSupport.h"
#include "QvCameraLVDS.h"
#include "QvCameraLink.h"
#include "QvCameraLinkPage.h"
#include "QvResultCode.h"

namespace {

using Captions = std::vector<std::string>;

// A type derived from the Camera Link type (as a plug-in's would be), with
// serial select and the data valid polarity locked.
struct DerivedLink : QvCameraLink {
  explicit DerivedLink(QvGrabber* grabber)
      : QvCameraLink(grabber, qv::cam::CameraLinkLimits(), false, true, SERIAL_SELECT_UART0, false, false, false, false,
                     true, false, true, false, true, false, true, true, 0, true, 0, true) {}
  using QvCameraLink::AddPropertyPage;
};

// The Camera Link type with its dialog operations reachable.
struct OpenLink : QvCameraLink {
  using QvCameraLink::AddPropertyPage;
  using QvCameraLink::QvCameraLink;
};

// Keeps the camera under test in link, because the base fixture's camera member can hold only a
// DialogCamera. Tests here call MakeType where the other dialog tests call Make.
struct CameraLinkDialog : DialogTest {
  template <typename Camera>
  Camera& MakeType() {
    // Both earlier cameras are destroyed before a new one is made on the same grabber, so
    // references from a previous MakeType dangle from here on.
    camera.reset();
    link.reset();
    // The raw pointer keeps the concrete type for the caller, while link owns the object through
    // its base class.
    auto* made = new Camera(grabber.get());
    link.reset(made);
    EXPECT_EQ(made->GetErrorInfo(nullptr), 0u) << Message(*made);
    return *made;
  }
  void TearDown() override {
    // The camera was built on the grabber's pointer, so it is destroyed before the base teardown
    // resets the grabber.
    link.reset();
    DialogTest::TearDown();
  }
  std::unique_ptr<QvCameraLink> link;
};

TEST_F(CameraLinkDialog, ExactlyTheLibrarysTypesGetNoPropertiesPage) {
  Connect("127.0.120.20");
  QvCameraLink& cl = MakeType<QvCameraLink>();
  // Turns off the terminal page, which would otherwise be listed after the others; the later
  // cameras do the same so that back() is the page under test.
  cl.SetSerialFreeForm(false);
  cl.ShowDialog(nullptr);
  EXPECT_EQ(runs.back().captions, (Captions{"Grabber Settings", "Image Settings", "GPIO Look-up Table",
                                            "GPIO Control Bits", "Pulse Generator", "CameraLink Settings"}));
  // With the base class keeping the parameters, it has one.
  CameraSideRecord::Update(&cl, [](CameraSideRecord& side) { side.autoParameterImplementation = true; });
  cl.ShowDialog(nullptr);
  EXPECT_EQ(runs.back().captions.back(), "Camera Properties");
  QvCameraLVDS& lvds = MakeType<QvCameraLVDS>();
  lvds.SetSerialFreeForm(false);
  lvds.ShowDialog(nullptr);
  EXPECT_EQ(runs.back().captions.back(), "LVDS");
  // The rule looks at the exact type: being derived from the Camera Link type is not enough to
  // lose the properties page.
  DerivedLink& derived = MakeType<DerivedLink>();
  derived.SetSerialFreeForm(false);
  derived.ShowDialog(nullptr);
  EXPECT_EQ(runs.back().captions.back(), "Camera Properties");
}

TEST_F(CameraLinkDialog, ThePageHoldsTheSettingsAndTheirLocksAndAppliesThem) {
  Connect("127.0.120.21");
  DerivedLink& cam = MakeType<DerivedLink>();
  // Set before the pages are made, because the page is loaded from the camera at that moment; the
  // checks below expect both values on it.
  cam.SetImageType(QvCameraInterface::IMAGE_TYPE_LINE_SCAN);
  cam.SetFrameValidFunctionSelect(2);
  OwnedSheet sheet;
  ASSERT_EQ(cam.AddPropertyPage(&sheet), 0u);
  // The Camera Link page is added after the base class's pages, so it is the last one in the
  // sheet.
  auto* page = dynamic_cast<QvCameraLinkPage*>(sheet.GetPage(sheet.GetPageCount() - 1));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetTemplateId(), 115u);
  EXPECT_EQ(page->GetCaption(), "CameraLink Settings");
  EXPECT_TRUE(page->m_lineScan);
  EXPECT_EQ(page->m_frameValidFunction, 2);
  EXPECT_TRUE(page->m_serialSelectFixed);
  EXPECT_TRUE(page->m_dataValidPolarityFixed);
  EXPECT_FALSE(page->m_lineValidPolarityFixed);
  page->m_serialSelect = 0;  // locked: not set
  page->m_dataValidEnabled = 1;
  page->m_lineValidLowPolarity = 1;
  page->m_lineValidFunction = 3;
  page->m_gpioOutputs = 1;
  EXPECT_EQ(cam.OnApply(page), 0u) << Message(cam);
  QvCameraLink::SerialSelectFunction serial{};
  cam.GetSerialSelectFunction(serial);
  // The locked select still reads UART0, so the page's 0 was passed over without making the apply
  // fail.
  EXPECT_EQ(serial, QvCameraLink::SERIAL_SELECT_UART0);
  bool flag = false;
  cam.GetDataValidEnabled(flag);
  EXPECT_TRUE(flag);
  cam.GetLineValidPolarity(flag);
  EXPECT_TRUE(flag);
  uint8_t function = 0;
  cam.GetLineValidFunctionSelect(function);
  EXPECT_EQ(function, 3);
  // Another page goes to the base class.
  EXPECT_EQ(cam.OnApply(sheet.GetPage(0)), 0u);
}

TEST_F(CameraLinkDialog, TheLvdsTypesRegisterTheirTemplateForThePageOnly) {
  Connect("127.0.120.22");
  QvCameraLVDS& cam = MakeType<QvCameraLVDS>();
  QvPropertySheet* made = nullptr;
  script = [&](QvPropertySheet& sheet) {
    made = &sheet;
    // The terminal page is left on in this test and comes last, so the LVDS page is the one before
    // it.
    auto* page = dynamic_cast<QvCameraLinkPage*>(sheet.GetPage(sheet.GetPageCount() - 2));
    EXPECT_NE(page, nullptr);
    // ASSERT_NE cannot be used in a lambda that returns a value, so the null check guards the
    // access by hand.
    if (page != nullptr) {
      EXPECT_EQ(page->GetTemplateId(), 157u);
    }
    return 2u;
  };
  cam.ShowDialog(nullptr);
  // Shows that the script ran; without a sheet run its expectations would be skipped unnoticed.
  EXPECT_NE(made, nullptr);
  // The entry was taken: the next page of this camera would be the default.
  EXPECT_EQ(TakeCameraLinkPageTemplate(&cam), 115u);
  RegisterCameraLinkPageTemplate(&cam, 157);
  // A second registration for the same camera replaces the first, so the take yields 200 and not
  // 157.
  RegisterCameraLinkPageTemplate(&cam, 200);
  EXPECT_EQ(TakeCameraLinkPageTemplate(&cam), 200u);
}

TEST_F(CameraLinkDialog, OnAMulticastSlaveThePageAppliesNothing) {
  nvi::EmuOptions options;
  ConnectSlave("127.0.120.23", 72, options);
  OpenLink& cam = MakeType<OpenLink>();
  OwnedSheet sheet;
  ASSERT_EQ(cam.AddPropertyPage(&sheet), 0u) << Message(cam);
  auto* page = dynamic_cast<QvCameraLinkPage*>(sheet.GetPage(sheet.GetPageCount() - 1));
  ASSERT_NE(page, nullptr);
  QvCameraLink::SerialSelectFunction before{};
  cam.GetSerialSelectFunction(before);
  bool enabled = true;
  cam.GetDataValidEnabled(enabled);
  // Both page values are made to differ from the camera's own, so an apply that took effect would
  // show in the checks below.
  page->m_dataValidEnabled = !enabled;
  page->m_serialSelect = before == QvCameraLink::SERIAL_SELECT_UART0 ? 0 : 1;
  // Counted just before the apply, so that earlier writes from connecting and setting up do not
  // matter.
  const size_t writes = emulator->RegisterWrites().size();
  EXPECT_EQ(cam.OnApply(page), 0u);
  // Starts from the opposite value, so a getter that left it untouched would fail the check.
  bool after = !enabled;
  cam.GetDataValidEnabled(after);
  EXPECT_EQ(after, enabled);
  QvCameraLink::SerialSelectFunction serial{};
  cam.GetSerialSelectFunction(serial);
  EXPECT_EQ(serial, before);
  EXPECT_EQ(emulator->RegisterWrites().size(), writes);
}

TEST_F(CameraLinkDialog, AFailingBaseMakesThePageFailWithItsOwnMessage) {
  Connect("127.0.120.24");
  DerivedLink& cam = MakeType<DerivedLink>();
  // The base class reads this register for its GPIO pages, so its part of the work fails before
  // the Camera Link page is added.
  emulator->ErrorRegister(0x78);
  OwnedSheet sheet;
  // The base class's failure comes back as the general code with this type's own text.
  EXPECT_EQ(cam.AddPropertyPage(&sheet), QV_RESULT_UNKNOWN_ERROR);
  EXPECT_EQ(Message(cam), "Could not setup configuration dialog");
  // The sheet may still hold pages made before the failure, so each is checked for its type
  // instead of expecting none.
  for (int i = 0; i < sheet.GetPageCount(); ++i) EXPECT_EQ(dynamic_cast<QvCameraLinkPage*>(sheet.GetPage(i)), nullptr);
}

}  // namespace
