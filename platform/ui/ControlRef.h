#pragma once

// One control of a form, by the properties the forms' code reads and writes:
// Caption, Enabled, Visible, ToolTipText, HelpContextID, WhatsThisHelpID, Tag,
// TabIndex, Index and the geometry (pixels, or twips at 15 per pixel).
// A control is a child widget or a menu QAction named by objectName; a QMenu
// answers through its entry (menuAction) in the menu above it.
//
// Every property is looked up in this order: a Q_PROPERTY of that very name
// (hosted controls answer for themselves, e.g. their own ToolTipText), then a
// dynamic property of that name, then the Qt property it stands for. Writes
// go to the Q_PROPERTY when there is one, else to the Qt property, else to a
// dynamic property. Enabled and Visible are the control's own flags (a control
// in a hidden frame stays Visible). Holds the object weakly; UI thread only.

#include <QPointer>
#include <QRect>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <optional>

#include "QvExport.h"

class QAction;
class QWidget;

namespace qv::ui {

class QV_EXPORT ControlRef {
 public:
  static constexpr int TWIPS_PER_PIXEL = 15;

  ControlRef() = default;
  explicit ControlRef(QObject* object);

  bool IsValid() const { return !object_.isNull(); }
  QObject* Object() const { return object_.data(); }
  QWidget* Widget() const;
  QAction* Action() const;  // the action itself, or a menu's entry

  QString Name() const;
  // The index of a member of a control array; none for a single control.
  std::optional<int> Index() const;

  QString Caption() const;
  void SetCaption(const QString& caption);
  bool Enabled() const;
  void SetEnabled(bool enabled);
  bool Visible() const;
  void SetVisible(bool visible);
  QString ToolTipText() const;
  void SetToolTipText(const QString& text);
  uint32_t HelpContextID() const;
  void SetHelpContextID(uint32_t id);
  uint32_t WhatsThisHelpID() const;
  void SetWhatsThisHelpID(uint32_t id);
  QString Tag() const;
  void SetTag(const QString& tag);
  // The place among the form's controls in the focus chain; -1 for menu
  // items and controls outside a form.
  int TabIndex() const;

  // Pixels: the frame of a window, else the place in the parent.
  QRect Geometry() const;
  void SetGeometry(const QRect& pixels);
  QRect GeometryTwips() const;
  void SetGeometryTwips(const QRect& twips);

  // Any property by the lookup above; an invalid QVariant when none answers.
  QVariant Get(const char* name) const;
  void Set(const char* name, const QVariant& value);

 private:
  QPointer<QObject> object_;
};

}  // namespace qv::ui
