#pragma once

// The "External Configuration" page of the main window (template 151). UI thread only.

#include "TavrelPage.h"

namespace tavrel {

class QvExternalProgramPage : public TavrelPage {
  Q_OBJECT

 public:
  static constexpr int IDD = 151;

  explicit QvExternalProgramPage(QvApp& app);
  ~QvExternalProgramPage() override;

  bool TranslatesAccelerators() const override { return false; }
};

}  // namespace tavrel
