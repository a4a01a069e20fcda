#pragma once

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <cstdint>
#include <type_traits>

// A picture control made by the component factory ("PICTORLib.Pictor"),
// reached by member name: the calls every adapter of such a control makes.
// A member that fails raises vb::VbError with the control's error (an
// automation error 0x800A00nn as number nn, with its description); a member
// the control lacks raises error 438. The control is the host form's; this
// does not own it. User-interface thread only.
class PictorMembers {
 public:
  explicit PictorMembers(QObject* control);

  QObject* Control() const { return m_control; }

 protected:
  // The member called; CallByReference hands back what it wrote into its
  // pointer parameters.
  QVariant Call(const char* member, QVariantList arguments) const;
  QVariant CallByReference(const char* member, QVariantList& arguments) const;
  QVariant Get(const char* property) const;
  void Set(const char* property, const QVariant& value);
  [[noreturn]] void Raise(const QString& message) const;

  // A property read or written as the interface's type (addresses as the
  // control's pointer-sized integer).
  template <typename T>
  T Read(const char* property) const {
    const QVariant value = Get(property);
    if constexpr (std::is_same_v<T, bool>) {
      return value.toBool();
    } else if constexpr (std::is_same_v<T, double>) {
      return value.toDouble();
    } else if constexpr (std::is_same_v<T, intptr_t>) {
      return static_cast<intptr_t>(value.toLongLong());
    } else {
      static_assert(std::is_same_v<T, int32_t>);
      return value.toInt();
    }
  }
  template <typename T>
  void Write(const char* property, T value) {
    if constexpr (std::is_same_v<T, intptr_t>) {
      Set(property, QVariant::fromValue(static_cast<qintptr>(value)));
    } else {
      Set(property, QVariant(value));
    }
  }

 private:
  QPointer<QObject> m_control;
};

// A property of the control as its interface's getter and setter: Name()
// reads the property "Name", SetName(value) writes it.
#define PICTOR_PROPERTY(Type, Name)                          \
  Type Name() const override { return Read<Type>(#Name); }   \
  void Set##Name(Type value) override { Write<Type>(#Name, value); }
