#pragma once

// The hosts' way to the system's controls and components, standing in for
// the platform's component registry:
// - CreateControl makes a control by its programmatic id: its shared library
//   (from one table) is loaded by name, beside the program first and then on
//   the loader's path, and kept loaded; its creator export makes the widget.
// - CreateObject makes a component by its class id from a plug-in in the
//   "Binaries" folder under $DRAVENOR_ROOT: a file "libQvComponent*.so" that
//   exports the class ids it serves and a creator.
// - LateBound gets, sets and calls members by name, without case, through the
//   object's meta-object; a member that raises an automation error
//   (AutomationObject) fails the call with its description.
// Failures give nullptr or false and, through `message`, a text naming what
// was not found. For the user-interface thread; the loaded-library table has
// a lock of its own.

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <cstdint>

class QWidget;

namespace qv::platform {

// The export every control library provides: a new control for `progId`
// (one of the ids the table maps to the library), owned by `parent`; null
// when it makes none.
using ControlCreator = QWidget* (*)(const char* progId, QWidget* parent);
inline constexpr const char* kControlCreatorExport = "QvCreateControl";

// The exports of a component plug-in: the class ids it serves (a list ended
// by a null pointer; ids as "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}", matched
// without case) and the creator of a component by one of them (owned by the
// caller; null when it makes none).
using ComponentClassIds = const char* const* (*)();
using ComponentCreator = QObject* (*)(const char* classId);
inline constexpr const char* kComponentClassIdsExport = "QvComponentClassIds";
inline constexpr const char* kComponentCreatorExport = "QvCreateComponent";
// The file names a component plug-in may have in the plug-in folder.
inline constexpr const char* kComponentFilePrefix = "libQvComponent";

class ComponentFactory {
 public:
  // The control library of a programmatic id ("PICTORLib.Pictor" ->
  // "Pictor"); empty for an unknown id. Matched without case.
  static QString ControlLibrary(const QString& progId);
  static QWidget* CreateControl(const QString& progId, QWidget* parent, QString* message = nullptr);
  static QObject* CreateObject(const QString& classId, QString* message = nullptr);
  // The folder component plug-ins are looked for in: $DRAVENOR_ROOT/Binaries;
  // empty when DRAVENOR_ROOT is not set.
  static QString PluginFolder();
};

namespace LateBound {

// The property `name` of `object`.
bool Get(QObject* object, const QString& name, QVariant& value, QString* message = nullptr);
// Writes the property `name` (converted to its type); a read-only property
// fails.
bool Set(QObject* object, const QString& name, const QVariant& value, QString* message = nullptr);
// Calls the invokable method `name` with `arguments` (converted to the
// parameter types); a pointer parameter (int*, double*, ...) gets the value of
// its argument and hands back what the member wrote there, as by-reference
// arguments do. `result` receives the return value (an invalid QVariant for
// a member without one). Methods are matched by name and argument count.
bool Call(QObject* object, const QString& name, QVariantList& arguments, QVariant* result = nullptr,
          QString* message = nullptr);

// The member a dispatch identifier names: the object's class info
// "DispId.<identifier in decimal>" (the most derived class's first); empty
// when it names none.
QString MemberOfDispId(QObject* object, int32_t dispId);
// Get, Set and Call by dispatch identifier: as by the name it stands for.
bool GetById(QObject* object, int32_t dispId, QVariant& value, QString* message = nullptr);
bool SetById(QObject* object, int32_t dispId, const QVariant& value, QString* message = nullptr);
bool CallById(QObject* object, int32_t dispId, QVariantList& arguments, QVariant* result = nullptr,
              QString* message = nullptr);

}  // namespace LateBound

}  // namespace qv::platform
