/*
 * Keeps a dialog's controls in SetupControls and finds them by element name; Add splits "opt(2)"
 * into base "opt" and index 2, and stores a name without parentheses under index -1.
 */
#include "dialogs/DialogModel.h"

#include <stdexcept>

const DialogModel::Control& DialogModel::operator()(const std::string& name) const {
  if (!m_controls.Has(name)) throw std::out_of_range("no control " + name);
  return m_controls.ByKey(name);
}

std::string DialogModel::Element(const std::string& name, int index) { return SetupControls::Key(name, index); }

// For "name(12)" the parenthesis is at 4 and the length is 8, so substr(5, 2) yields 12. A
// non-numeric index makes std::stoi throw.
std::pair<std::string, std::optional<int>> DialogModel::Split(const std::string& element) {
  const size_t open = element.find('(');
  if (open == std::string::npos || element.back() != ')') return {element, std::nullopt};
  return {element.substr(0, open), std::stoi(element.substr(open + 1, element.size() - open - 2))};
}

DialogModel::Control& DialogModel::Add(const std::string& name, Kind kind, const std::string& parent, int32_t left,
                                       int32_t top, int32_t width, int32_t height, const std::string& caption) {
  const auto [base, index] = Split(name);
  m_controls.Add(base, index.value_or(-1), kind, parent, left, top, width, height, caption);
  Control& control = m_controls.Mutable(name);
  control.largeChange = 5;
  return control;
}
