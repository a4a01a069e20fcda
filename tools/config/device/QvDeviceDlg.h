#pragma once

// The Device page (template 107 "Device"): the device entries of the
// configuration list, one shown at a time, and File > New and Open. It
// translates the accelerator keys aimed at it into commands to itself and
// passes Save and Save As to the application. UI thread only.

#include "TavrelPage.h"

namespace tavrel {

class QvDeviceDlg : public TavrelPage {
  Q_OBJECT

 public:
  static constexpr int IDD = 107;

  explicit QvDeviceDlg(QvApp& app);
  ~QvDeviceDlg() override;

  bool OnCommand(int id) override;
  bool TranslatesAccelerators() const override { return true; }

  void OnFileNew();
  void OnFileOpen();
};

}  // namespace tavrel
