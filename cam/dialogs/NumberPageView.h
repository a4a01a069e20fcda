#pragma once

// The view of a number editor of "Camera Properties" (NumberPage<T>):
// IntegerPage, UnsignedIntegerPage and DoublePage (template 130: the value
// 1009 with its up-down 1012, "Minimum" 1015 and "Maximum" 1014,
// read-only). Its exchange checks the value against the range; an arrow
// takes the controls into the model (a failure is shown and the model
// stays as it is), steps it and shows it again. UI thread only.

#include <cstdint>

#include "NumberPage.h"
#include "ValueEditors.h"

class QLineEdit;

namespace qv::ui {
class UpDown;
}

template <typename T>
class NumberPageView : public ValueEditor {
 public:
  explicit NumberPageView(QWidget* parent);
  bool Exchange(bool save, const QString& title) override;
  void Load(const PropertyRow& row) override;
  void Store(PropertyRow& row) const override;

  NumberPage<T>& Model() { return page_; }

 private:
  void Step(bool up, const QString& title);

  NumberPage<T> page_;
  QLineEdit* value_;
  QLineEdit* minimum_;
  QLineEdit* maximum_;
  qv::ui::UpDown* spin_;
};

using IntegerPage = NumberPageView<int32_t>;
using UnsignedIntegerPage = NumberPageView<uint32_t>;
using DoublePage = NumberPageView<double>;
