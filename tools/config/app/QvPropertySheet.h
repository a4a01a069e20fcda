#pragma once

// The main window: a property sheet with the program's menu bar (menu 128),
// a "&Configure..." button (1000) in place of the hidden OK and Cancel
// buttons and the Apply button captioned "A&pply". Menu commands go to the
// window's own handlers (Exit, Configure), then to the application object's,
// then to the page shown; a command a page passes on skips the pages. The
// actions of the menu carry their command ids as object names. UI thread
// only.

#include <QString>
#include <map>

#include "PropertySheet.h"

class QAction;
class QMenu;
class QMenuBar;
class QPushButton;

namespace tavrel {

class QvApp;
class TavrelPage;

class QvPropertySheet : public qv::ui::PropertySheet {
  Q_OBJECT

 public:
  QvPropertySheet(QvApp& app, const QString& caption);
  ~QvPropertySheet() override;

  // Whether "&Configure..." is to be enabled; before the window's
  // initialisation the wish is only stored.
  void EnableConfigure(bool enable);
  bool IsConfigureEnabled() const { return m_configureEnabled; }

  // A menu command (or one translated from a key with the main window as its
  // target): the window's, the application's, then the page shown.
  bool OnCommand(int id);
  // A command a page did not handle: the window's, then the application's.
  bool OnCommandFromPage(int id);

  // Handler of "&Configure..." (1000).
  void OnConfigure();
  // Handler of "E&xit" (57665): ends the sheet as Cancel does.
  void OnFileExit();
  // Help: that of the page shown.
  void OnHelp();

  // The menu item of a command; null for an unknown id.
  QAction* MenuItem(int id) const;
  // The main menu's submenu at a position ("Display" is the fourth, 3).
  QMenu* Submenu(int position) const;
  QMenuBar* MenuBar() const { return m_menu; }
  QPushButton* ConfigureButton() const { return m_configureButton; }
  TavrelPage* ShownPage() const;
  bool IsInitialized() const { return m_initialized; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // The window's creation: the menu and the icon.
  void OnCreate();
  void OnInitDialog();
  QAction* AddItem(QMenu* menu, int id, const QString& text);

  QvApp& m_app;
  QMenuBar* m_menu = nullptr;
  bool m_configureEnabled = false;
  bool m_initialized = false;
  QPushButton* m_configureButton = nullptr;
  std::map<int, QAction*> m_items;
  std::vector<QMenu*> m_submenus;
};

}  // namespace tavrel
