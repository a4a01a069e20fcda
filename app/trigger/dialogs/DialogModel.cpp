#include "dialogs/DialogModel.h"

#include <stdexcept>

DialogModel::Control& DialogModel::operator()(const std::string& name) {
  auto it = m_controls.find(name);
  if (it == m_controls.end()) throw std::out_of_range("no control " + name);
  return it->second;
}

const DialogModel::Control& DialogModel::operator()(const std::string& name) const {
  auto it = m_controls.find(name);
  if (it == m_controls.end()) throw std::out_of_range("no control " + name);
  return it->second;
}

std::string DialogModel::Element(const std::string& name, int index) { return SetupControls::Key(name, index); }

std::pair<std::string, std::optional<int>> DialogModel::Split(const std::string& element) {
  const size_t open = element.find('(');
  if (open == std::string::npos || element.back() != ')') return {element, std::nullopt};
  return {element.substr(0, open), std::stoi(element.substr(open + 1, element.size() - open - 2))};
}

DialogModel::Control& DialogModel::Add(const std::string& name, Kind kind, const std::string& parent, int32_t left,
                                       int32_t top, int32_t width, int32_t height, const std::string& caption) {
  Control control;
  const auto [base, index] = Split(name);
  control.name = base;
  control.index = index.value_or(-1);
  control.kind = kind;
  control.parent = parent;
  control.left = left;
  control.top = top;
  control.width = width;
  control.height = height;
  control.caption = caption;
  control.largeChange = 5;
  m_order.push_back(name);
  return m_controls[name] = control;
}
