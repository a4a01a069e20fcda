#pragma once

// The finder's tree of devices and ways. On every mouse move it asks its
// parent, when that is a QvDeviceFinderDlg, to show the information of the
// item under the mouse, then handles the move as usual; a context menu
// request goes to the same parent (where the item under the mouse is
// selected first). UI thread only.

#include <QTreeWidget>

class TreeCtrl : public QTreeWidget {
  Q_OBJECT

 public:
  explicit TreeCtrl(QWidget* parent);

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
};
