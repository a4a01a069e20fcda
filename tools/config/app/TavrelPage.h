#pragma once

// A page of the main window. Besides the sheet's page life (PropertyPage) it
// takes the menu commands the main window passes to the page shown
// (OnCommand), answers help with its own topic (its dialog resource id), and
// says whether it translates the accelerator keys aimed at it into commands
// to itself before its controls see them. UI thread only.

#include <QString>

#include "PropertyPage.h"

namespace tavrel {

class QvApp;

class TavrelPage : public qv::ui::PropertyPage {
  Q_OBJECT

 public:
  TavrelPage(QvApp& app, QString caption, int dialogId);

  int DialogId() const { return dialogId_; }
  // A command from the menu while the page is shown: true when the page
  // carried it out.
  virtual bool OnCommand(int id);
  // A command the page made from an accelerator key aimed at it; one it does
  // not handle goes on to the main window's and the application's handlers.
  void OnAcceleratorCommand(int id);
  virtual bool TranslatesAccelerators() const { return false; }
  // Help of the page: the topic of its dialog id in the program's help file.
  virtual void OnHelp();

 protected:
  QvApp& App() const { return app_; }

 private:
  QvApp& app_;
  int dialogId_;
};

}  // namespace tavrel
