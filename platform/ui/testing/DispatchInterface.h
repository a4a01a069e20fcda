#pragma once

// The dispatch interface of a control as its hosts see it through the
// control's meta-object: its members under their dispatch ids (class infos
// "DispId.<id>"), property types and method signatures. For the controls'
// interface tests.

#include <QMetaMethod>
#include <QMetaObject>
#include <QString>
#include <cstdint>
#include <vector>

namespace qv::ui::testing {

// A member as the control's type library has it.
struct DispatchMember {
  const char* name;
  uint32_t dispId;
  const char* type;  // property type, or the method's result type
  bool property;
  const char* parameters;  // "type name" pairs of a method, comma separated
};

// The class's own method of that name and type; invalid when it has none.
QMetaMethod FindMethod(const QMetaObject& meta, const char* name, QMetaMethod::MethodType type);

// A method's parameters as "type name" pairs, comma separated.
QString Parameters(const QMetaMethod& method);

// Fails the test unless the class's dispatch ids are exactly `members`'s:
// each under its id, a property of its type and writable, a method with its
// result type and parameters.
void ExpectDispatchMembers(const QMetaObject& meta, const std::vector<DispatchMember>& members);

}  // namespace qv::ui::testing
