#pragma once

// One page of a PropertySheet, as the dialog framework of the system had it:
// a widget that the sheet shows under a tab with its caption. The sheet
// tells it
// - OnInitDialog: the page is shown for the first time (its window is
//   "created"; values go into its controls here);
// - OnSetActive: it becomes the current page (false keeps the previous one);
// - OnKillActive: the sheet leaves it or is about to apply; the page
//   validates its controls, and false keeps the sheet on it;
// - OnApply: OK or Apply; only pages shown so far are asked, in sheet order;
//   false keeps the sheet open (on this page);
// - OnReset: the sheet closes without OK.
// SetModified(true) enables the sheet's Apply button until the next
// successful apply. UI thread only.

#include <QString>
#include <QWidget>

#include "QvExport.h"

namespace qv::ui {

class PropertySheet;

class QV_EXPORT PropertyPage : public QWidget {
  Q_OBJECT

 public:
  explicit PropertyPage(QString caption, QWidget* parent = nullptr);
  ~PropertyPage() override;

  const QString& Caption() const { return caption_; }
  // The sheet the page was added to; null before.
  PropertySheet* Sheet() const { return sheet_; }
  // Whether OnInitDialog has run (the page has been shown).
  bool IsCreated() const { return created_; }

  bool IsModified() const { return modified_; }
  void SetModified(bool modified);

 protected:
  virtual void OnInitDialog() {}
  virtual bool OnSetActive() { return true; }
  virtual bool OnKillActive() { return true; }
  virtual bool OnApply() { return true; }
  virtual void OnReset() {}

 private:
  friend class PropertySheet;

  QString caption_;
  PropertySheet* sheet_ = nullptr;
  bool created_ = false;
  bool modified_ = false;
};

}  // namespace qv::ui
