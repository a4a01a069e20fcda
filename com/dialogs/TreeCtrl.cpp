/*
 * Forwards mouse moves and context menu requests to the finder dialog that is its direct parent;
 * under another parent it behaves as a plain tree.
 */
#include "TreeCtrl.h"

#include <QContextMenuEvent>
#include <QMouseEvent>

#include "QvDeviceFinderDlg.h"

TreeCtrl::TreeCtrl(QWidget* parent) : QTreeWidget(parent) {
  setHeaderHidden(true);
  setColumnCount(1);
  setRootIsDecorated(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setDragDropMode(QAbstractItemView::NoDragDrop);
  // Without tracking, Qt reports moves only while a button is held, and hovering would show
  // nothing.
  viewport()->setMouseTracking(true);
}

void TreeCtrl::mouseMoveEvent(QMouseEvent* event) {
  // Over empty space itemAt gives null, which clears the information.
  if (auto* finder = qobject_cast<QvDeviceFinderDlg*>(parentWidget()))
    finder->ShowInformation(itemAt(event->position().toPoint()));
  QTreeWidget::mouseMoveEvent(event);
}

void TreeCtrl::contextMenuEvent(QContextMenuEvent* event) {
  auto* finder = qobject_cast<QvDeviceFinderDlg*>(parentWidget());
  if (finder == nullptr) {
    QTreeWidget::contextMenuEvent(event);
    return;
  }
  finder->OnContextMenu(event->pos(), event->reason() == QContextMenuEvent::Keyboard);
  event->accept();
}
