#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The logic of the scale-mode dialog frmFilterQuadmode, without widgets: the
// four scaling options (enabled, shown, selected), the scale mode kept at
// opening, and the handlers. A click sets CamVers.ScaleMode at once (options
// 0 to 3 give 0, 1, 2, 4); "OK" keeps it and saves it in Filter.ini;
// "close" puts the kept mode back. User-interface thread only.
class FilterQuadmodeForm {
 public:
  static constexpr const char* CAPTION = "Filter For Quadmode / Compression X2";
  static constexpr int OPTIONS = 4;
  struct Option {
    bool enabled = true;
    bool visible = true;
    bool checked = false;
  };

  // Opening: keeps the scale mode and sets the options by the current frame
  // source's scale factors.
  void Form_Load();
  void optQuadScaleing_Click(int index);
  void cmdOK_Click();
  void cmdClose_Click();

  const Option& option(int index) const { return m_options.at(static_cast<size_t>(index)); }
  int32_t KeptMode() const { return m_kept; }

 private:
  void Select(int index);
  std::array<Option, OPTIONS> m_options{};
  int32_t m_kept = 0;
};
