#pragma once

// A property sheet: pages under tabs (captions always whole; the tab bar
// scrolls when they do not fit, SheetTabBar), with "OK" (IDOK), "Cancel"
// (IDCANCEL) and "&Apply" (ID_APPLY_NOW) below them, run modally through
// Ui().RunModal. It follows the rules of the system's dialog framework:
// - a page is made (OnInitDialog) when it is first shown; changing pages asks
//   the current page to validate (OnKillActive) and stays on it when it
//   refuses, then activates the new one (OnSetActive);
// - OK and Apply validate the current page, then apply every page shown so
//   far in sheet order (OnApply). A page that fails keeps the sheet open and
//   becomes the current page; later pages are not applied. OK closes the
//   sheet (Accepted) only when every page applied; Apply activates the
//   current page again and disables Apply until a page is modified;
// - "Cancel", Escape and the close box end the sheet with Rejected after
//   OnReset of every page shown.
// IsApplyByOK tells a page applying whether OK or Apply started it. The
// sheet owns its pages (child widgets). UI thread only.

#include <QDialog>
#include <QString>
#include <vector>

#include "QvExport.h"

class QPushButton;
class QTabWidget;

namespace qv::ui {

class PropertyPage;

class QV_EXPORT PropertySheet : public QDialog {
  Q_OBJECT

 public:
  explicit PropertySheet(const QString& caption, QWidget* parent = nullptr);
  ~PropertySheet() override;

  // Appends a page; the sheet takes it as its child.
  void AddPage(PropertyPage* page);
  int PageCount() const { return static_cast<int>(pages_.size()); }
  PropertyPage* Page(int index) const;
  int PageIndex(const PropertyPage* page) const;
  // Deletes every page (pages made for one modal run go when it ends); the
  // sheet then has none and no current page.
  void DeletePages();

  // The page the sheet opens on (before it is shown); an index that is not a
  // page's opens the first page.
  void SetStartPage(int index) { startPage_ = index; }
  // The current page; -1 before the sheet is shown.
  int ActiveIndex() const { return active_; }
  PropertyPage* ActivePage() const { return Page(active_); }
  // As clicking the page's tab: false when the current page refused to be
  // left, or the new one to become current.
  bool SetActivePage(int index);

  // OK (byOK) or Apply; true when every page shown applied.
  bool Apply(bool byOK);
  // While pages apply: whether OK started the apply.
  bool IsApplyByOK() const { return applyByOK_; }

  // A page's modified mark changed: Apply is enabled while any page is
  // modified.
  void PageChanged();

  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }
  QPushButton* ApplyButton() const { return apply_; }
  QTabWidget* Tabs() const { return tabs_; }

 protected:
  void showEvent(QShowEvent* event) override;
  // OK: applies, and closes only when every page applied.
  void accept() override;
  // Every ending: pages shown are reset unless the sheet was accepted.
  void done(int result) override;

 private:
  void OnTabChanged(int index);
  // Makes the page at `index` current without asking the old one (it has
  // already been left); false when it refuses.
  bool Activate(int index);
  void EnsureCreated(PropertyPage* page);

  QTabWidget* tabs_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* apply_ = nullptr;
  std::vector<PropertyPage*> pages_;
  int startPage_ = 0;
  int active_ = -1;
  bool applyByOK_ = false;
  bool switching_ = false;
  bool started_ = false;
};

}  // namespace qv::ui
