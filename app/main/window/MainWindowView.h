#pragma once

#include <QMainWindow>
#include <QPixmap>
#include <map>
#include <string>
#include <vector>

#include "window/MainWindowModel.h"

class QAction;
class QMenu;
class QWidget;
class QLabel;
class frmMain;

// The main window's widgets, named as the model's controls (arrays as
// "name(i)"), laid out in twips (15 per pixel), shown from the model by
// Sync and handing their events to frmMain's handlers. The tool bar, the
// sequence bar and the status bar are aligned to the client area as the
// forms framework aligns them. User-interface thread only.
class MainWindowView : public QMainWindow {
  Q_OBJECT

 public:
  static constexpr int TWIPS_PER_PIXEL = 15;
  // The window's border that its Width counts beside the client area's
  // ScaleWidth (the design's 12120 against 12000 twips), 4 pixels a side.
  // The window system draws its frame outside the window here, so the view
  // keeps this border inside it: a layout that fits the window to its
  // contents (the picture and its zoom bars, or the tool bar, and 100 twips)
  // then leaves the window as it is.
  static constexpr int BORDER_PIXELS = 4;
  // The height its Height counts beside the client area's ScaleHeight: the
  // caption, the menu bar and the borders above and below, 1155 twips. The
  // height fitting (the picture, the tool and sequence bars, and 1455 twips)
  // then gives the client area the picture, the bars and the status bar
  // (300 twips) exactly, and a fitting after a fitting keeps the window as
  // it is. Here the menu bar lies inside the window and the window system
  // draws the rest outside it: the view counts the design's height for both.
  static constexpr int FRAME_HEIGHT_PIXELS = 77;

  explicit MainWindowView(frmMain& form);

  // Shows the model: each control whose shown properties differ from what
  // the last Sync gave its widget, action or menu (the widgets a user edits,
  // the check box, text box and sliders, every time), and the status bar's
  // panels that changed. A widget untouched keeps its picture on the screen
  // (no repaint).
  void Sync();
  // The window's measures into the model, the aligned bars placed.
  void TakeMeasures(MainWindowModel& m);
  // Gives the window the model's width (raising a resize).
  void ApplyWindowWidth(const MainWindowModel& m);
  // Gives the window the height (twips, its frame counted as above) and so
  // its client area that height less the frame (raising a resize).
  void ApplyWindowHeight(int32_t twips);
  // The application's icon (the one the codeless icon window carries) as
  // the window's and the application's icon.
  void TakeApplicationIcon();
  // Paints the control at once.
  void Repaint(const std::string& name);
  // The picture a holder keeps.
  QPixmap HolderPicture(const std::string& holder) const;
  // The widget of a control (null: none).
  QWidget* Widget(const std::string& name) const;
  void Focus(const std::string& name);
  // Pictor1's control (null: the control library is missing).
  QObject* PictorControl() const { return m_pictor; }

 private slots:
  // Pictor1's events.
  void OnPictorMouseMoveUnder(int x, int y);
  void OnPictorPaint();
  void OnPictorMouseDown(short button, short shift, int x, int y);
  void OnPictorMouseMove(short button, short shift, int x, int y);
  void OnPictorMouseUp(short button, short shift, int x, int y);
  void OnPictorRoiMouseDown(int roi, short button, short shift, int x, int y);
  void OnPictorRoiMouseMove(int roi, short button, short shift, int x, int y);
  void OnPictorRoiMouseUp(int roi, short button, short shift, int x, int y);
  void OnPictorRoiChanged(int roi, int left, int top, int width, int height);
  void OnPictorLinePtMouseUp(int line, short button, short shift, int x, int y);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  // The close box: the query unload may keep the window open; else the
  // unload ends the program.
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildMenus();
  void BuildControls();
  void OnAction(const std::string& name);
  // A click on a toolbar image.
  void OnToolbarImage(const std::string& name);
  QWidget* MakePictor(QWidget* parent);
  void ConnectSlider(const std::string& name, QWidget* w);
  void OnBarMoved(const std::string& name, int value);
  void OnClick(const std::string& name, bool doubleClick);
  // Runs a handler of the window; an error of the picture control ends it.
  template <typename F>
  void Run(F&& handler);
  // A control with its widget, action or menu and what Sync last showed of
  // it.
  struct Entry {
    const MainWindowModel::Control* control = nullptr;
    QAction* action = nullptr;
    QMenu* menu = nullptr;
    QWidget* widget = nullptr;
    // The user changes the widget itself: it is shown every time.
    bool edited = false;
    bool shown = false;
    MainWindowModel::Control last;
    int32_t lastWidth = 0;
  };
  void BuildEntries();
  void SyncEntry(Entry& entry, int32_t width);
  void SyncWidget(const MainWindowModel::Control& c, QWidget* w, int32_t width);
  frmMain& m_form;
  std::vector<Entry> m_entries;
  struct ShownPanel {
    bool shown = false;
    std::string text, toolTip;
    bool visible = false;
    int32_t width = 0;
  };
  ShownPanel m_shownPanels[4] = {};
  QWidget* m_client = nullptr;
  std::map<std::string, QWidget*> m_widgets;
  std::map<std::string, QAction*> m_actions;
  std::map<std::string, QMenu*> m_menus;
  std::map<std::string, QPixmap> m_pictures;
  QLabel* m_panels[4] = {};
  QObject* m_pictor = nullptr;
  bool m_syncing = false;
  const QEvent* m_lastKey = nullptr;
};
