#pragma once

// The "Diagnostic" page of the main window (template 154). UI thread only.

#include "TavrelPage.h"

namespace tavrel {

class QvDiagnosticPage : public TavrelPage {
  Q_OBJECT

 public:
  static constexpr int IDD = 154;

  explicit QvDiagnosticPage(QvApp& app);
  ~QvDiagnosticPage() override;

  bool TranslatesAccelerators() const override { return false; }
};

}  // namespace tavrel
