#pragma once

// The "External Configuration" page of the main window (template 151):
// keeps the path, starting directory and arguments of a separate camera
// configuration program, offers browse dialogs for the first two and starts
// the program on "Launch...", without waiting for it. The three texts come
// from the profile when the page is first shown and go back to it after a
// successful launch only. UI thread only.

#include "TavrelPage.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tavrel {

class QvExternalProgramPage : public TavrelPage {
  Q_OBJECT

 public:
  static constexpr int IDD = 151;

  explicit QvExternalProgramPage(QvApp& app);
  ~QvExternalProgramPage() override;

  bool TranslatesAccelerators() const override { return false; }

  void OnLaunch();
  void OnBrowsePath();
  void OnBrowseDirectory();
  // The command line of the last launch attempt, as the record keeps it.
  const std::string& LastCommandLine() const { return m_lastCommandLine; }

 protected:
  void OnInitDialog() override;

 private:
  // Fields in the page's order.
  QLineEdit* m_path = nullptr;       // 1181
  QLineEdit* m_directory = nullptr;  // 1183
  QLineEdit* m_arguments = nullptr;  // 1182
  QPushButton* m_launch = nullptr;   // 1180
  std::string m_lastCommandLine;
};

}  // namespace tavrel
