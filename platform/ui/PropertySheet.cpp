/*
 * Runs tabbed pages through their life: the first show activates the start page, a tab click or
 * SetActivePage leaves one page and enters another, and Apply and done finish the pages created so
 * far. active_ is the page the sheet regards as current, while the tab widget keeps its own index;
 * Activate moves both, and a refused change puts the tab back. switching_ marks tab changes made
 * by the sheet itself, so that OnTabChanged does not take them for the user's. Until started_ is
 * set, choosing a page only records where to open.
 */
#include "PropertySheet.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "PropertyPage.h"
#include "SheetTabs.h"

namespace qv::ui {

namespace {

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

}  // namespace

PropertySheet::PropertySheet(const QString& caption, QWidget* parent) : QDialog(parent) {
  setWindowTitle(caption);
  tabs_ = new SheetTabs(this);
  tabs_->setObjectName(QStringLiteral("tabs"));
  ok_ = MakeButton(this, "IDOK", QStringLiteral("OK"));
  cancel_ = MakeButton(this, "IDCANCEL", QStringLiteral("Cancel"));
  apply_ = MakeButton(this, "ID_APPLY_NOW", QStringLiteral("&Apply"));
  ok_->setDefault(true);
  apply_->setEnabled(false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  buttons->addWidget(apply_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_);
  layout->addLayout(buttons);
  // The sheet takes its layout's size hint as a fixed size, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  connect(ok_, &QPushButton::clicked, this, &PropertySheet::accept);
  connect(cancel_, &QPushButton::clicked, this, &PropertySheet::reject);
  connect(apply_, &QPushButton::clicked, this, [this] { Apply(false); });
  connect(tabs_, &QTabWidget::currentChanged, this, &PropertySheet::OnTabChanged);
}

PropertySheet::~PropertySheet() = default;

void PropertySheet::AddPage(PropertyPage* page) {
  page->sheet_ = this;
  pages_.push_back(page);
  // The first tab added becomes current and emits currentChanged, which must not activate the page
  // from here.
  switching_ = true;
  tabs_->addTab(page, page->Caption());
  switching_ = false;
}

void PropertySheet::DeletePages() {
  // Removing a tab moves the current one: no page is asked anything meanwhile.
  switching_ = true;
  // The list is emptied before the deletes, so pages_ holds no dangling pointers while the tabs
  // react to each removal.
  std::vector<PropertyPage*> pages;
  pages.swap(pages_);
  for (PropertyPage* page : pages) delete page;
  switching_ = false;
  active_ = -1;
  PageChanged();
}

PropertyPage* PropertySheet::Page(int index) const {
  if (index < 0 || index >= PageCount()) return nullptr;
  return pages_[static_cast<size_t>(index)];
}

int PropertySheet::PageIndex(const PropertyPage* page) const {
  for (int i = 0; i < PageCount(); ++i) {
    if (pages_[static_cast<size_t>(i)] == page) return i;
  }
  return -1;
}

void PropertySheet::EnsureCreated(PropertyPage* page) {
  if (page->created_) return;
  // Set before the call, so that OnInitDialog does not run a second time if it leads back here.
  page->created_ = true;
  page->OnInitDialog();
}

bool PropertySheet::Activate(int index) {
  PropertyPage* page = Page(index);
  if (page == nullptr) return false;
  switching_ = true;
  tabs_->setCurrentIndex(index);
  switching_ = false;
  active_ = index;
  EnsureCreated(page);
  return page->OnSetActive();
}

bool PropertySheet::SetActivePage(int index) {
  if (Page(index) == nullptr) return false;
  if (!started_) {
    startPage_ = index;
    return true;
  }
  if (index == active_) return true;
  if (PropertyPage* current = ActivePage(); current != nullptr && !current->OnKillActive()) {
    // After a click the tab widget has already moved, so its index is set back to the page that
    // refused.
    switching_ = true;
    tabs_->setCurrentIndex(active_);
    switching_ = false;
    return false;
  }
  return Activate(index);
}

void PropertySheet::OnTabChanged(int index) {
  if (switching_ || !started_ || index == active_) return;
  SetActivePage(index);
}

void PropertySheet::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A sheet hidden and shown again gets another show event; only the first one activates a page.
  if (started_) return;
  started_ = true;
  if (PageCount() == 0) return;
  Activate(Page(startPage_) != nullptr ? startPage_ : 0);
}

bool PropertySheet::Apply(bool byOK) {
  PropertyPage* current = ActivePage();
  if (current != nullptr && !current->OnKillActive()) return false;
  applyByOK_ = byOK;
  for (int i = 0; i < PageCount(); ++i) {
    PropertyPage* page = Page(i);
    if (!page->created_) continue;
    if (page->OnApply()) continue;
    applyByOK_ = false;
    // The failing page becomes current again; the one left was validated.
    Activate(i);
    return false;
  }
  applyByOK_ = false;
  // Marks are cleared only after all pages have applied. If the second of three pages fails, a
  // modified first page keeps its mark although it has applied, and Apply stays enabled.
  for (PropertyPage* page : pages_) page->modified_ = false;
  PageChanged();
  // OnKillActive was called on this page above, so it is told that it is active again; after OK
  // the sheet closes instead.
  if (!byOK && current != nullptr) current->OnSetActive();
  return true;
}

void PropertySheet::PageChanged() {
  bool modified = false;
  for (const PropertyPage* page : pages_) modified = modified || page->modified_;
  apply_->setEnabled(modified);
}

void PropertySheet::accept() {
  if (Apply(true)) QDialog::accept();
}

void PropertySheet::done(int result) {
  // Cancel, Escape and the close box reach this point through QDialog's reject, so the resets are
  // needed in this one place only.
  if (result != QDialog::Accepted) {
    for (PropertyPage* page : pages_) {
      if (page->created_) page->OnReset();
    }
  }
  QDialog::done(result);
}

}  // namespace qv::ui
