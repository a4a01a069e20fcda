/*
 * Turns identifiers into live Qt objects and lets callers use their members by name. A
 * programmatic id leads through kControls to a library, a class id through a search of the plug-in
 * folder; in both cases functions found with dlsym make the object. LateBound resolves names
 * against the object's QMetaObject, converts values to the declared types, and clears the object's
 * automation error before an access and reads it afterwards to decide success. The ById functions
 * first map a dispatch identifier to a name and then go the same way. Handles of libraries that
 * made objects share one map under one mutex.
 */
#include "ComponentFactory.h"

#include <dlfcn.h>

#include <QByteArray>
#include <QDir>
#include <QMetaClassInfo>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QStringList>
#include <QWidget>
#include <array>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "AutomationObject.h"
#include "Environment.h"
#include "SharedLibrary.h"

namespace qv::platform {

namespace {

// Two ids may share a library, as both Pictor ids do, so CreateControl passes the id on to the
// library's creator.
struct ControlEntry {
  const char* progId;
  const char* library;
};

// The controls of the system by programmatic id.
constexpr std::array<ControlEntry, 4> kControls = {{
    {"PICTORLib.Pictor", "Pictor"},
    {"PICTOR.PictorCtrl.1", "Pictor"},
    {"GlintraControl.IGlintraControl", "GlintraControl"},
    {"ScrollBarDnr.ScrollBarDravenor", "ScrollBarDnr"},
}};

void Tell(QString* message, const QString& text) {
  if (message != nullptr) *message = text;
}

// Loaded libraries stay loaded for the life of the process: the objects they
// made, and the meta-objects Qt keeps of them, must never outlive their code.
std::mutex& LibrariesLock() {
  static std::mutex lock;
  return lock;
}

// Keyed by the path given to dlopen, and touched only with LibrariesLock() held. CreateControl
// looks handles up here; CreateObject only stores them.
std::map<std::string, void*>& ControlLibraries() {
  static std::map<std::string, void*> libraries;
  return libraries;
}

// dlerror also resets its state, so this must run right after the failed call, and a second call
// would find nothing.
QString DlError() {
  const char* error = ::dlerror();
  return error != nullptr ? QString::fromLocal8Bit(error) : QString();
}

// A null list counts as one that serves no ids.
bool HasClassId(ComponentClassIds ids, const QString& classId) {
  const char* const* list = ids();
  for (; list != nullptr && *list != nullptr; ++list) {
    if (classId.compare(QString::fromLatin1(*list), Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

// An empty result means no error. The code is always part of the text, so an error without a
// description still gives a non-empty one: code 255 ends in "(0x000000ff)".
QString ErrorOf(QObject* object) {
  auto* automation = qobject_cast<AutomationObject*>(object);
  if (automation == nullptr || automation->LastErrorCode() == 0) return QString();
  return QString("%1 (0x%2)").arg(automation->LastErrorDescription()).arg(automation->LastErrorCode(), 8, 16, QChar('0'));
}

// Needed before each member access: an error left by an earlier one would otherwise be taken for a
// failure of the next.
void ClearErrorOf(QObject* object) {
  if (auto* automation = qobject_cast<AutomationObject*>(object)) automation->ClearLastError();
}

// The property of that name without case, the most derived class's first.
QMetaProperty FindProperty(const QMetaObject* meta, const QString& name) {
  // Qt numbers inherited properties first, so counting down meets the derived class's properties
  // before those they hide.
  for (int i = meta->propertyCount() - 1; i >= 0; --i) {
    const QMetaProperty property = meta->property(i);
    if (name.compare(QLatin1String(property.name()), Qt::CaseInsensitive) == 0) return property;
  }
  return QMetaProperty();
}

QString ClassName(QObject* object) { return QString::fromLatin1(object->metaObject()->className()); }

}  // namespace

QString ComponentFactory::ControlLibrary(const QString& progId) {
  for (const ControlEntry& entry : kControls) {
    if (progId.compare(QLatin1String(entry.progId), Qt::CaseInsensitive) == 0) return QString::fromLatin1(entry.library);
  }
  return QString();
}

QWidget* ComponentFactory::CreateControl(const QString& progId, QWidget* parent, QString* message) {
  const QString library = ControlLibrary(progId);
  if (library.isEmpty()) {
    Tell(message, QString("Unknown control \"%1\"").arg(progId));
    return nullptr;
  }
  const std::string path = SharedLibraryPath(library.toStdString());
  void* handle = nullptr;
  {
    // The lock spans lookup, load and store, so two threads cannot both load a missing library. It
    // is released before the creator runs: the mutex is not recursive, and a creator that makes
    // another control would otherwise block on it.
    std::lock_guard<std::mutex> lock(LibrariesLock());
    auto& libraries = ControlLibraries();
    auto found = libraries.find(path);
    if (found != libraries.end()) {
      handle = found->second;
    } else {
      // RTLD_NOW makes an unresolved function fail here, with a message, rather than at its first
      // call. RTLD_LOCAL keeps the library's symbols from serving libraries loaded later, as these
      // all use the same export names.
      handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
      // A failed load is not stored, so the next request tries again.
      if (handle == nullptr) {
        Tell(message, QString("The library %1 of control \"%2\" cannot be loaded: %3")
                          .arg(QString::fromStdString(path), progId, DlError()));
        return nullptr;
      }
      libraries[path] = handle;
    }
  }
  auto creator = reinterpret_cast<ControlCreator>(::dlsym(handle, kControlCreatorExport));
  if (creator == nullptr) {
    Tell(message, QString("The library %1 of control \"%2\" has no %3")
                      .arg(QString::fromStdString(path), progId, QLatin1String(kControlCreatorExport)));
    return nullptr;
  }
  QWidget* control = creator(progId.toLatin1().constData(), parent);
  if (control == nullptr) Tell(message, QString("The library %1 made no control \"%2\"").arg(QString::fromStdString(path), progId));
  return control;
}

QString ComponentFactory::PluginFolder() {
  // GetEnv treats an empty variable as unset, so both cases give the empty folder that
  // CreateObject reports.
  const std::optional<std::string> root = GetEnv("DRAVENOR_ROOT");
  if (!root) return QString();
  return QDir(QString::fromStdString(*root)).filePath("Binaries");
}

QObject* ComponentFactory::CreateObject(const QString& classId, QString* message) {
  const QString folder = PluginFolder();
  if (folder.isEmpty()) {
    Tell(message, QString("No component \"%1\": DRAVENOR_ROOT is not set").arg(classId));
    return nullptr;
  }
  // Sorted by name, so when two plug-ins serve the same id the first in name order wins on every
  // run.
  const QStringList files =
      QDir(folder).entryList({QString::fromLatin1(kComponentFilePrefix) + "*.so"}, QDir::Files, QDir::Name);
  for (const QString& file : files) {
    const QByteArray path = QDir(folder).filePath(file).toLocal8Bit();
    void* handle = ::dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    // A file that does not load is passed over, so one bad plug-in does not end the search for the
    // others.
    if (handle == nullptr) continue;
    auto ids = reinterpret_cast<ComponentClassIds>(::dlsym(handle, kComponentClassIdsExport));
    auto creator = reinterpret_cast<ComponentCreator>(::dlsym(handle, kComponentCreatorExport));
    // Both exports must be there before the id list is asked for; a plug-in that does not serve
    // the id is released again.
    if (ids == nullptr || creator == nullptr || !HasClassId(ids, classId)) {
      ::dlclose(handle);
      continue;
    }
    // A plug-in that serves the id stays loaded, like a control library.
    {
      std::lock_guard<std::mutex> lock(LibrariesLock());
      ControlLibraries()[path.toStdString()] = handle;
    }
    // The first plug-in that lists the id decides: if its creator gives null, the later files are
    // not tried.
    QObject* object = creator(classId.toLatin1().constData());
    if (object == nullptr) Tell(message, QString("The plug-in %1 made no component \"%2\"").arg(QString(path), classId));
    return object;
  }
  Tell(message, QString("No component plug-in in %1 serves the class id \"%2\"").arg(folder, classId));
  return nullptr;
}

namespace {

// The last method of that name (any case) and that many parameters; the
// methods found are kept by class, name and count (a picture's calls come
// at every frame, its class has hundreds of methods).
QMetaMethod FindCallable(const QMetaObject* meta, const QString& name, int count) {
  // The cache holds method indexes. Its keys contain the class's meta-object address, which relies
  // on control and plug-in libraries staying loaded. The name is kept as spelled, so two spellings
  // of one method take two entries, and a name that is not found is searched for anew each time.
  static std::mutex lock;
  static std::map<std::tuple<const QMetaObject*, QString, int>, int> found;
  const auto key = std::make_tuple(meta, name, count);
  {
    std::lock_guard<std::mutex> guard(lock);
    auto it = found.find(key);
    if (it != found.end()) return meta->method(it->second);
  }
  // The scan runs without the lock. Two threads may search for the same key, but both arrive at
  // the same index and emplace keeps the first. Counting down prefers the derived class's methods.
  for (int i = meta->methodCount() - 1; i >= 0; --i) {
    const QMetaMethod candidate = meta->method(i);
    // Signals and constructors are left out; only invokable methods and slots can be called.
    if (candidate.methodType() != QMetaMethod::Method && candidate.methodType() != QMetaMethod::Slot) continue;
    // Qt's meta-object lists a method with default arguments once for each count it accepts, so an
    // exact comparison still finds the shorter forms.
    if (candidate.parameterCount() != count) continue;
    if (name.compare(QLatin1String(candidate.name()), Qt::CaseInsensitive) != 0) continue;
    std::lock_guard<std::mutex> guard(lock);
    found.emplace(key, i);
    return candidate;
  }
  return QMetaMethod();
}

}  // namespace

namespace LateBound {

bool Get(QObject* object, const QString& name, QVariant& value, QString* message) {
  if (object == nullptr) {
    Tell(message, QString("No object for \"%1\"").arg(name));
    return false;
  }
  const QMetaProperty property = FindProperty(object->metaObject(), name);
  if (!property.isValid() || !property.isReadable()) {
    Tell(message, QString("%1 has no property \"%2\"").arg(ClassName(object), name));
    return false;
  }
  ClearErrorOf(object);
  // The value is assigned before the error is checked, so a getter that raises one may still have
  // changed the caller's variable.
  value = property.read(object);
  const QString error = ErrorOf(object);
  if (!error.isEmpty()) {
    Tell(message, error);
    return false;
  }
  return true;
}

bool Set(QObject* object, const QString& name, const QVariant& value, QString* message) {
  if (object == nullptr) {
    Tell(message, QString("No object for \"%1\"").arg(name));
    return false;
  }
  const QMetaProperty property = FindProperty(object->metaObject(), name);
  if (!property.isValid()) {
    Tell(message, QString("%1 has no property \"%2\"").arg(ClassName(object), name));
    return false;
  }
  if (!property.isWritable()) {
    Tell(message, QString("The property \"%1\" of %2 is read-only").arg(QLatin1String(property.name()), ClassName(object)));
    return false;
  }
  // The conversion works on a copy and comes before the object is touched, so a value that does
  // not fit changes nothing. For an int property the text "12" is written as 12, while "abc" fails
  // here.
  QVariant converted = value;
  if (!converted.convert(property.metaType())) {
    Tell(message, QString("The value for \"%1\" of %2 does not convert to %3")
                      .arg(QLatin1String(property.name()), ClassName(object), QLatin1String(property.typeName())));
    return false;
  }
  ClearErrorOf(object);
  if (!property.write(object, converted)) {
    Tell(message, QString("The property \"%1\" of %2 was not written").arg(QLatin1String(property.name()), ClassName(object)));
    return false;
  }
  const QString error = ErrorOf(object);
  if (!error.isEmpty()) {
    Tell(message, error);
    return false;
  }
  return true;
}

bool Call(QObject* object, const QString& name, QVariantList& arguments, QVariant* result, QString* message) {
  // Reset first, so a failed call does not leave the result of an earlier one behind.
  if (result != nullptr) *result = QVariant();
  if (object == nullptr) {
    Tell(message, QString("No object for \"%1\"").arg(name));
    return false;
  }
  // QMetaMethod::invoke takes at most ten generic arguments, and all ten are passed below.
  constexpr int kMaxArguments = 10;
  const QMetaObject* meta = object->metaObject();
  const QMetaMethod method = FindCallable(meta, name, int(arguments.size()));
  if (!method.isValid() || arguments.size() > kMaxArguments) {
    Tell(message, QString("%1 has no method \"%2\" with %3 arguments").arg(ClassName(object), name).arg(arguments.size()));
    return false;
  }
  const QList<QByteArray> types = method.parameterTypes();
  // These vectors get their full size now because the generic arguments keep addresses into them;
  // they must not grow before the invoke.
  std::vector<QVariant> values(size_t(arguments.size()));
  std::vector<void*> pointers(size_t(arguments.size()), nullptr);
  std::vector<bool> byReference(size_t(arguments.size()), false);
  std::array<QGenericArgument, kMaxArguments> generic{};
  for (int i = 0; i < arguments.size(); ++i) {
    const QByteArray& type = types[i];
    QMetaType target;
    // A type such as "int*" marks a by-reference parameter: the argument is converted to "int" and
    // the method is given the address of that int.
    if (type.endsWith('*')) {
      byReference[i] = true;
      target = QMetaType::fromName(type.left(type.size() - 1).trimmed());
    } else {
      target = method.parameterMetaType(i);
    }
    if (!target.isValid()) {
      Tell(message, QString("The parameter %1 of \"%2\" has the unknown type %3").arg(i + 1).arg(name, QString(type)));
      return false;
    }
    // An invalid QVariant stands for an omitted argument and becomes the type's default value, 0
    // for an int.
    QVariant value = arguments[i].isValid() ? arguments[i] : QVariant(target);
    if (!value.convert(target)) {
      Tell(message, QString("The argument %1 of \"%2\" does not convert to %3").arg(i + 1).arg(name, QString(type)));
      return false;
    }
    values[i] = value;
    // A generic argument points at the parameter's value. For a pointer parameter that value is
    // itself a pointer, hence the address of pointers[i], which leads to the storage in values[i].
    if (byReference[i]) {
      pointers[i] = values[i].data();
      generic[i] = QGenericArgument(type.constData(), &pointers[i]);
    } else {
      generic[i] = QGenericArgument(type.constData(), values[i].constData());
    }
  }
  QVariant returned;
  QGenericReturnArgument returnArgument;
  const QMetaType returnType = method.returnMetaType();
  // The variant is given the return type beforehand so that invoke has storage to write into. For
  // a void method it stays invalid.
  if (returnType.isValid() && returnType.id() != QMetaType::Void) {
    returned = QVariant(returnType);
    returnArgument = QGenericReturnArgument(method.typeName(), returned.data());
  }
  ClearErrorOf(object);
  // A direct connection runs the method in this thread before invoke returns, so the addresses of
  // these local values stay good throughout. Unused entries of generic are empty.
  if (!method.invoke(object, Qt::DirectConnection, returnArgument, generic[0], generic[1], generic[2], generic[3],
                     generic[4], generic[5], generic[6], generic[7], generic[8], generic[9])) {
    Tell(message, QString("The method \"%1\" of %2 could not be called").arg(name, ClassName(object)));
    return false;
  }
  // Written back before the error check, so the caller sees by-reference results even when the
  // member raised an error. If an int* method adds 1 to its target, an argument of 5 comes back as
  // 6.
  for (int i = 0; i < arguments.size(); ++i) {
    if (byReference[i]) arguments[i] = values[i];
  }
  if (result != nullptr) *result = returned;
  const QString error = ErrorOf(object);
  if (!error.isEmpty()) {
    Tell(message, error);
    return false;
  }
  return true;
}

QString MemberOfDispId(QObject* object, int32_t dispId) {
  if (object == nullptr) return QString();
  const QMetaObject* meta = object->metaObject();
  for (int i = meta->classInfoCount() - 1; i >= 0; --i) {
    const QMetaClassInfo info = meta->classInfo(i);
    const QByteArray name(info.name());
    if (!name.startsWith("DispId.")) continue;
    bool ok = false;
    // The prefix "DispId." has 7 characters and the rest is read as a signed decimal. The cast
    // below to 32 bits lets "-4" and "4294967292" name the same identifier.
    const qlonglong id = name.mid(7).toLongLong(&ok);
    if (ok && int32_t(id) == dispId) return QString::fromLatin1(info.value());
  }
  return QString();
}

namespace {

// The name of a dispatch identifier, or false with a message naming it.
bool NameOfId(QObject* object, int32_t dispId, QString& name, QString* message) {
  name = MemberOfDispId(object, dispId);
  if (!name.isEmpty()) return true;
  // Shown unsigned, so the identifier -4 appears as 0xfffffffc.
  Tell(message, QString("%1 has no member with the dispatch identifier 0x%2")
                    .arg(object != nullptr ? ClassName(object) : QString("No object"))
                    .arg(uint32_t(dispId), 8, 16, QChar('0')));
  return false;
}

}  // namespace

bool GetById(QObject* object, int32_t dispId, QVariant& value, QString* message) {
  QString name;
  return NameOfId(object, dispId, name, message) && Get(object, name, value, message);
}

bool SetById(QObject* object, int32_t dispId, const QVariant& value, QString* message) {
  QString name;
  return NameOfId(object, dispId, name, message) && Set(object, name, value, message);
}

// When the identifier names nothing, Call is not reached and result keeps its former value.
bool CallById(QObject* object, int32_t dispId, QVariantList& arguments, QVariant* result, QString* message) {
  QString name;
  return NameOfId(object, dispId, name, message) && Call(object, name, arguments, result, message);
}

}  // namespace LateBound

}  // namespace qv::platform
