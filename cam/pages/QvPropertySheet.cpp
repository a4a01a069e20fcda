/*
 * Keeps pointers to pages in the order they were added, which gives each page its index.
 */
#include "QvPropertySheet.h"

#include "QvPropertyPage.h"

QvPropertySheet::QvPropertySheet(std::string caption, void* parent, int startPage)
    : m_caption(std::move(caption)), m_parent(parent), m_startPage(startPage) {}

QvPropertySheet::~QvPropertySheet() = default;

void QvPropertySheet::AddPage(QvPropertyPage* page) {
  if (page == nullptr) return;
  page->m_sheet = this;
  // A page may be added only once, since DeletePages would delete a second entry again.
  m_pages.push_back(page);
}

QvPropertyPage* QvPropertySheet::GetPage(int index) const {
  if (index < 0 || index >= GetPageCount()) return nullptr;
  return m_pages[static_cast<size_t>(index)];
}

int QvPropertySheet::GetPageIndex(const QvPropertyPage* page) const {
  for (int i = 0; i < GetPageCount(); ++i) {
    if (m_pages[static_cast<size_t>(i)] == page) return i;
  }
  return -1;
}

void QvPropertySheet::DeletePages() {
  std::vector<QvPropertyPage*> pages;
  // Emptying the member first means that a page destructor looking at the sheet finds no dangling
  // pointers.
  pages.swap(m_pages);
  for (QvPropertyPage* page : pages) delete page;
}
