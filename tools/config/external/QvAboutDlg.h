#pragma once

// The about box (template 100 "About Camera Interface Application"): the
// program's version, the software root and the file versions of the
// programs and libraries in its "Binaries" folder. Modal; UI thread only.

#include <QDialog>

class QLabel;
class QTreeWidget;

namespace tavrel {

class QvAboutDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int IDD = 100;

  explicit QvAboutDlg(QWidget* parent = nullptr);
  ~QvAboutDlg() override;

 private:
  void OnInitDialog();

  QLabel* m_rootText = nullptr;     // 1083
  QLabel* m_versionText = nullptr;  // 1089
  QTreeWidget* m_files = nullptr;   // 1088
  QLabel* m_fixedText = nullptr;    // 1082
};

}  // namespace tavrel
