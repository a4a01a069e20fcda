#pragma once

#include <cstdint>

// Colours as the control's interface passes them: 0x00BBGGRR, or a system
// colour (0x80000000 | index) that stands for that colour's current value.
// The system colour indices are mapped onto the application palette's roles
// (12 application workspace, 15 button face, 18 button text, ...). Pure
// functions of the current palette.

inline constexpr uint32_t kSystemColourFlag = 0x80000000u;
inline constexpr uint32_t kAppWorkspaceColour = kSystemColourFlag | 12u;

// The RGB value (0x00BBGGRR) of an interface colour; an unknown system
// colour index gives black.
uint32_t TranslateOleColour(uint32_t colour);
