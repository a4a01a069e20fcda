#pragma once

// The movie selection dialog (template 144 "Save movie to..."): the movie
// file's path and the compressor it is written with. The caller presets the
// path and the choice (SetCompressorChoice) before running it modally and
// takes both after OK (TakeCompressorChoice). OK is enabled only while both
// the path and the codec name are there. The compressor handle of its
// choice is the dialog's own until taken. UI thread only.

#include <QDialog>
#include <QString>

#include "AviTypes.h"

class QLineEdit;
class QPushButton;

namespace tavrel {

class QvMovieSelectionDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int IDD = 144;
  enum : int { IDC_PATH = 1097, IDC_CODEC = 1098, IDC_BROWSE = 1099, IDC_CHOOSE = 1100 };

  explicit QvMovieSelectionDialog(QWidget* parent = nullptr);
  ~QvMovieSelectionDialog() override;

  QString m_moviePath;
  QString m_codecName;

  // A copy of `choice` with a compressor handle of the dialog's own.
  void SetCompressorChoice(const qv::avi::COMPVARS& choice);
  const qv::avi::COMPVARS& CompressorChoice() const { return m_choice; }
  // The choice with its handle, which the dialog no longer closes.
  qv::avi::COMPVARS TakeCompressorChoice();

  void OnBrowse();
  void OnChooseCompressor();

 protected:
  void showEvent(QShowEvent* event) override;
  void accept() override;

 private:
  void ShowCodecName();
  void SetOkButton();

  QPushButton* m_ok = nullptr;
  QLineEdit* m_pathEdit = nullptr;
  QLineEdit* m_codecEdit = nullptr;
  qv::avi::COMPVARS m_choice{};
  bool m_initialized = false;
};

}  // namespace tavrel
