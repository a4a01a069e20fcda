#pragma once

// The "Acquisition" page of the main window (template 102). UI thread only.

#include "TavrelPage.h"

namespace tavrel {

class QvAcquisitionPage : public TavrelPage {
  Q_OBJECT

 public:
  static constexpr int IDD = 102;

  explicit QvAcquisitionPage(QvApp& app);
  ~QvAcquisitionPage() override;

  bool TranslatesAccelerators() const override { return true; }
};

}  // namespace tavrel
