#pragma once

// The configuration dialog's property sheet as the camera builds it: caption,
// parent window, the pages in sheet order, the page it opens on, its header
// flags with the sheet callback, and what its run leaves behind (the page
// that was active when its window went, and, while pages apply, whether OK or
// "A&pply" started it). Free of widgets: the dialog library shows it. The
// sheet does not own its pages; ShowDialog deletes them (DeletePages). Used
// on the dialog's thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "QvExport.h"

class QvPropertyPage;

class QV_EXPORT QvPropertySheet {
 public:
  // Header flag: the callback is called (with PSCB_INITIALIZED once the
  // sheet's window exists).
  static constexpr uint32_t PSH_USECALLBACK = 0x100;
  static constexpr uint32_t PSCB_INITIALIZED = 1;
  // The callback: its first argument points to the sheet window's extended
  // style word (WS_EX_CONTEXTHELP 0x400 puts the "?" into the caption).
  using Callback = int32_t (*)(void* window, uint32_t message, intptr_t parameter);
  static constexpr uint32_t WS_EX_CONTEXTHELP = 0x400;

  QvPropertySheet(std::string caption, void* parent, int startPage);
  ~QvPropertySheet();
  QvPropertySheet(const QvPropertySheet&) = delete;
  QvPropertySheet& operator=(const QvPropertySheet&) = delete;

  const std::string& GetCaption() const { return m_caption; }
  // The parent window handle (a QWidget*, or null).
  void* GetParent() const { return m_parent; }

  // Appends a page; it learns its sheet.
  void AddPage(QvPropertyPage* page);
  int GetPageCount() const { return static_cast<int>(m_pages.size()); }
  QvPropertyPage* GetPage(int index) const;
  // -1 when the page is not in the sheet.
  int GetPageIndex(const QvPropertyPage* page) const;
  // Deletes every page (through its virtual destructor) and empties the list.
  void DeletePages();

  // The page the sheet opens on; an index that names no page opens the first.
  void SetActivePage(int index) { m_startPage = index; }
  int GetStartPage() const { return m_startPage; }

  uint32_t m_dwFlags = 0;
  Callback m_pfnCallback = nullptr;

  // Set by the sheet's window as it goes: the index of the page then active.
  int GetLastActivePage() const { return m_lastActivePage; }
  void SetLastActivePage(int index) { m_lastActivePage = index; }

  // Set by the sheet's window around the apply of its pages.
  bool IsApplyByOK() const { return m_applyByOK; }
  void SetApplyByOK(bool byOK) { m_applyByOK = byOK; }

 private:
  std::string m_caption;
  void* m_parent;
  int m_startPage;
  std::vector<QvPropertyPage*> m_pages;
  int m_lastActivePage = -1;
  bool m_applyByOK = false;
};
