#include "OleColour.h"

#include <QColor>
#include <QGuiApplication>
#include <QPalette>

namespace {

struct SystemColour {
  QPalette::ColorGroup group;
  QPalette::ColorRole role;
};

// The system colour indices 0 ... 30 and the palette roles that play them.
bool RoleOf(uint32_t index, SystemColour& colour) {
  using P = QPalette;
  static const SystemColour kTable[] = {
      {P::Active, P::Mid},              // 0 scroll bar
      {P::Active, P::Dark},             // 1 desktop
      {P::Active, P::Highlight},        // 2 active caption
      {P::Inactive, P::Highlight},      // 3 inactive caption
      {P::Active, P::Window},           // 4 menu
      {P::Active, P::Base},             // 5 window
      {P::Active, P::Shadow},           // 6 window frame
      {P::Active, P::WindowText},       // 7 menu text
      {P::Active, P::Text},             // 8 window text
      {P::Active, P::HighlightedText},  // 9 caption text
      {P::Active, P::Button},           // 10 active border
      {P::Inactive, P::Button},         // 11 inactive border
      {P::Active, P::Dark},             // 12 application workspace
      {P::Active, P::Highlight},        // 13 highlight
      {P::Active, P::HighlightedText},  // 14 highlighted text
      {P::Active, P::Button},           // 15 button face
      {P::Active, P::Dark},             // 16 button shadow
      {P::Disabled, P::Text},           // 17 grey text
      {P::Active, P::ButtonText},       // 18 button text
      {P::Inactive, P::HighlightedText},// 19 inactive caption text
      {P::Active, P::Light},            // 20 button highlight
      {P::Active, P::Shadow},           // 21 3-D dark shadow
      {P::Active, P::Midlight},         // 22 3-D light
      {P::Active, P::ToolTipText},      // 23 info text
      {P::Active, P::ToolTipBase},      // 24 info background
      {P::Active, P::Window},           // 25 (unused)
      {P::Active, P::Link},             // 26 hot light
      {P::Active, P::Highlight},        // 27 gradient active caption
      {P::Inactive, P::Highlight},      // 28 gradient inactive caption
      {P::Active, P::Highlight},        // 29 menu highlight
      {P::Active, P::Window},           // 30 menu bar
  };
  if (index >= sizeof(kTable) / sizeof(kTable[0])) return false;
  colour = kTable[index];
  return true;
}

}  // namespace

uint32_t TranslateOleColour(uint32_t colour) {
  if ((colour & 0xFF000000u) != kSystemColourFlag) return colour & 0x00FFFFFFu;
  SystemColour system{};
  if (!RoleOf(colour & 0x00FFFFFFu, system)) return 0;
  const QPalette palette = QGuiApplication::instance() != nullptr ? QGuiApplication::palette() : QPalette();
  const QColor value = palette.color(system.group, system.role);
  return uint32_t(value.red()) | (uint32_t(value.green()) << 8) | (uint32_t(value.blue()) << 16);
}
