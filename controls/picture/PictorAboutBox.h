#pragma once

#include <QDialog>

// The picture control's about box: its caption, the version line, a second
// text line and OK. Shown modally through the UI services; owned by whoever
// runs it.
class PictorAboutBox : public QDialog {
  Q_OBJECT

 public:
  explicit PictorAboutBox(QWidget* parent = nullptr);
};

// Runs the about box modally, owned by `owner`.
void ShowPictorAboutBox(QWidget* owner);
