// Checked fields: the data exchange's messages and refusals, and the IP
// address field.

#include <gtest/gtest.h>

#include <QApplication>

#include <QDialog>
#include <QLineEdit>

#include "DataExchange.h"
#include "IPAddressEdit.h"
#include "UiTest.h"

namespace {

using qv::ui::DataExchange;

class DataExchangeTest : public qv::ui::testing::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    form.setObjectName("frmTimeout");
    field = new QLineEdit(&form);
    other = new QLineEdit(&form);
    form.show();
    // The focus starts on the other box, so a test that finds it on the field knows the exchange
    // moved it there.
    other->setFocus();
  }
  QDialog form;
  QLineEdit* field = nullptr;
  QLineEdit* other = nullptr;
};

TEST_F(DataExchangeTest, OutOfRangeShowsTheRangeMessageAndFocusesTheField) {
  field->setText("70000");
  uint32_t timeout = 100;
  ExpectBox("Please enter an integer between 0 and 60000.", 1);
  // The last argument gives the direction: true reads the fields into the variables, false writes
  // the variables to the fields.
  DataExchange dx(&form, "Tavrel Communication Library", true);
  EXPECT_TRUE(dx.Unsigned(field, timeout));
  // 70000 is a valid unsigned number, so the reading step passes and only the range step refuses
  // it.
  EXPECT_FALSE(dx.MinMaxUnsigned(field, timeout, 0, 60000));
  EXPECT_TRUE(dx.Failed());
  ASSERT_EQ(ui.Boxes().size(), 1u);
  EXPECT_EQ(ui.Boxes()[0].style, 48u);  // exclamation, OK
  EXPECT_EQ(ui.Boxes()[0].title, "Tavrel Communication Library");
  EXPECT_EQ(form.focusWidget(), field);
  // The whole text is selected, so the next key typed replaces the refused value.
  EXPECT_EQ(field->selectedText(), "70000");
  // Later steps of a failed exchange do nothing.
  other->setText("x");
  uint32_t untouched = 5;
  // The text "x" would be refused with a box of its own. The box count staying at 1 shows that the
  // step gave up before it looked at the field.
  EXPECT_FALSE(dx.Unsigned(other, untouched));
  EXPECT_EQ(untouched, 5u);
  EXPECT_EQ(ui.Boxes().size(), 1u);
}

TEST_F(DataExchangeTest, FloatingPointRangeShowsTheBoundsAsNumbers) {
  field->setText("0.0005");
  double ratio = 1.0;
  ExpectBox("Please enter a number between 0.001 and 1000.", 1);
  DataExchange dx(&form, "Enter zoom ratio", true);
  EXPECT_TRUE(dx.Double(field, ratio));
  // The variable already holds the new value when the range check fails; nothing puts the old 1.0
  // back, so a caller must not use it after a failed exchange.
  EXPECT_EQ(ratio, 0.0005);
  EXPECT_FALSE(dx.MinMaxDouble(field, ratio, 0.001, 1000.0));
  EXPECT_EQ(form.focusWidget(), field);
  for (const char* text : {"0.001", "1000", "2.5"}) {
    field->setText(text);
    // A new exchange for each text, since one that has failed refuses its later steps. Both bounds
    // belong to the range.
    DataExchange ok(&form, "Enter zoom ratio", true);
    EXPECT_TRUE(ok.Double(field, ratio));
    EXPECT_TRUE(ok.MinMaxDouble(field, ratio, 0.001, 1000.0)) << text;
  }
}

TEST_F(DataExchangeTest, TextThatIsNoUnsignedNumberIsRefused) {
  // 4294967296 is 2 to the power of 32, one more than a uint32_t holds: it is refused, not wrapped
  // to 0. In each case the variable keeps its 100.
  for (const char* text : {"", "abc", "-5", "12a", "4294967296"}) {
    SCOPED_TRACE(text);
    field->setText(text);
    ExpectBox("Please enter a positive integer.", 1);
    uint32_t value = 100;
    DataExchange dx(&form, "title", true);
    EXPECT_FALSE(dx.Unsigned(field, value));
    EXPECT_EQ(value, 100u);
  }
  // Spaces around the number and a leading plus are accepted, and so is the largest uint32_t.
  for (const auto& [text, expected] : std::vector<std::pair<const char*, uint32_t>>{
           {"0", 0}, {" 60000 ", 60000}, {"+7", 7}, {"4294967295", 4294967295u}}) {
    field->setText(text);
    uint32_t value = 1;
    DataExchange dx(&form, "title", true);
    EXPECT_TRUE(dx.Unsigned(field, value)) << text;
    EXPECT_TRUE(dx.MinMaxUnsigned(field, value, 0, 4294967295u));
    EXPECT_EQ(value, expected);
  }
  // Showing a value writes it.
  uint32_t shown = 100;
  DataExchange out(&form, "title", false);
  EXPECT_TRUE(out.Unsigned(field, shown));
  EXPECT_EQ(field->text(), "100");
  // One box for each of the five refused texts; the accepted ones and the writing exchange added
  // none.
  EXPECT_TRUE(ui.Boxes().size() == 5u);
}

class IPAddressEditTest : public qv::ui::testing::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ip = new qv::ui::IPAddressEdit(&form);
    form.show();
    // The keys are sent to the form and end up in the focused field, so typing has to start from
    // the first one.
    ip->SetFieldFocus(0);
  }
  QDialog form;
  qv::ui::IPAddressEdit* ip = nullptr;
};

TEST_F(IPAddressEditTest, TypedDotsMoveOnAndValuesAbove255Become255) {
  // After the three digits of 192 the focus is already in the second field when the dot arrives.
  // That dot must not skip the blank field, or 168 would land in the third. After the single 0 it
  // is the dot that moves on.
  qv::ui::testing::Type(&form, "192.168.0.10");
  EXPECT_EQ(ip->Field(0), 192);
  EXPECT_EQ(ip->Field(1), 168);
  EXPECT_EQ(ip->Field(2), 0);
  EXPECT_EQ(ip->Field(3), 10);
  EXPECT_EQ(ip->Text(), "192.168.0.10");
  EXPECT_EQ(ip->property("text").toString(), "192.168.0.10");

  ip->Clear();
  ip->SetFieldFocus(0);
  qv::ui::testing::Type(&form, "300");
  EXPECT_EQ(ip->Field(0), 255);
  EXPECT_EQ(form.focusWidget(), ip->FieldEdit(1));  // three digits move on
}

TEST_F(IPAddressEditTest, BlankFieldsReadAsZero) {
  // Only two parts are given: the second is a real 0, the last two are blank. Text() shows them
  // all as 0, so only IsBlank() tells them apart.
  ip->SetText("10.0");
  EXPECT_EQ(ip->Text(), "10.0.0.0");
  EXPECT_FALSE(ip->IsBlank(1));
  EXPECT_TRUE(ip->IsBlank(2));
  EXPECT_TRUE(ip->IsBlank(3));
  // The limit of 255 holds for text that is set as well as for typed text.
  ip->SetText("1.2.3.999");
  EXPECT_EQ(ip->Field(3), 255);
  ip->SetFieldFocus(3);
  EXPECT_EQ(form.focusWidget(), ip->FieldEdit(3));
}

TEST_F(IPAddressEditTest, AFieldsRangeHoldsWhatIsTypedAndWhatIsLeft) {
  // Qt delivers focus events only in the active window, and the lower bound is applied when a
  // field loses the focus.
  QApplication::setActiveWindow(&form);
  ip->SetFieldRange(2, 16, 254);
  ip->SetFieldRange(3, 1, 254);
  ip->SetFieldFocus(2);
  qv::ui::testing::Type(&form, "5");
  EXPECT_EQ(ip->Field(2), 5) << "a value on its way up is left as typed";
  ip->SetFieldFocus(3);
  EXPECT_EQ(ip->Field(2), 16) << "raised when the field is left";
  qv::ui::testing::Type(&form, "255");
  // The upper bound is applied at once, while the field still has the focus: more digits could
  // only make the value larger.
  EXPECT_EQ(ip->Field(3), 254);
  ip->SetFieldFocus(2);
  ip->FieldEdit(2)->clear();
  // Leaving the field would raise a value below 16, but a blank is not treated as 0 here.
  ip->SetFieldFocus(1);
  EXPECT_TRUE(ip->IsBlank(2)) << "a blank field stays blank";
}

}  // namespace
