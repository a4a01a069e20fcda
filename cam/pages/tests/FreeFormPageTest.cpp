// The serial terminal's port setting without windows: the setting text and
// the choices of the port dialog, both ways.

#include <gtest/gtest.h>

#include "QvCameraFreeFormPage.h"

namespace {

using P = QvCameraFreeFormPage;

TEST(SerialPortSetting, TheTextAndTheDialogsChoicesBothWays) {
  struct Baud {
    uint32_t baud;
    int32_t choice;
  } bauds[] = {{9600, 0}, {14400, 1}, {19200, 2}, {28800, 3}, {38400, 4}, {57600, 5}, {115200, 6}};
  // Each pair is checked in both directions, so a change to one mapping without the other fails
  // here.
  for (const Baud& b : bauds) {
    EXPECT_EQ(P::BaudChoice(b.baud), b.choice) << b.baud;
    EXPECT_EQ(P::BaudFromChoice(b.choice), b.baud) << b.choice;
  }
  // Values outside the table fall back to its first entry: a rate of 4800 gives choice 0, and
  // choices 7 and -1 give 9600.
  EXPECT_EQ(P::BaudChoice(4800), 0);
  EXPECT_EQ(P::BaudFromChoice(7), 9600u);
  EXPECT_EQ(P::BaudFromChoice(-1), 9600u);
  struct Parity {
    char letter;
    int32_t choice;
  } parities[] = {{'N', 0}, {'O', 1}, {'E', 2}};
  for (const Parity& p : parities) {
    EXPECT_EQ(P::ParityChoice(p.letter), p.choice) << p.letter;
    EXPECT_EQ(P::ParityFromChoice(p.choice), p.letter) << p.choice;
  }
  EXPECT_EQ(P::ParityChoice('M'), 0);
  EXPECT_EQ(P::ParityFromChoice(3), 'N');

  P page(nullptr);
  // The text is data bits, parity letter, stop bits, a dash and the rate, so 7, E, 2 and 115200
  // below read 7E2-115200.
  EXPECT_EQ(page.SettingText(), "8N1-9600");
  page.m_baudRate = 19200;
  EXPECT_EQ(page.SettingText(), "8N1-19200");
  page.m_dataBits = 7;
  page.m_parity = 'E';
  page.m_stopBits = 2;
  page.m_baudRate = 115200;
  EXPECT_EQ(page.SettingText(), "7E2-115200");
}

}  // namespace
