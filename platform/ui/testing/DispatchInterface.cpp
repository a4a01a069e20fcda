/*
 * Compares a class's meta-object with a table of expected members. ExpectDispatchMembers() first
 * gathers the ids from the class infos, then looks up each member as a property or, through
 * FindMethod() and Parameters(), as a method.
 */
#include "DispatchInterface.h"

#include <gtest/gtest.h>

#include <QMetaClassInfo>
#include <QMetaProperty>
#include <QStringList>
#include <map>

namespace qv::ui::testing {

QMetaMethod FindMethod(const QMetaObject& meta, const char* name, QMetaMethod::MethodType type) {
  // Starting at the class's own offset leaves out methods inherited from its bases.
  for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
    const QMetaMethod method = meta.method(i);
    if (method.methodType() == type && method.name() == name) return method;
  }
  return QMetaMethod();
}

QString Parameters(const QMetaMethod& method) {
  QStringList parts;
  const auto types = method.parameterTypes();
  const auto names = method.parameterNames();
  for (int i = 0; i < types.size(); ++i) parts << QString("%1 %2").arg(QString(types[i]), QString(names[i]));
  return parts.join(", ");
}

void ExpectDispatchMembers(const QMetaObject& meta, const std::vector<DispatchMember>& members) {
  std::map<QString, QString> dispIds;
  for (int i = meta.classInfoOffset(); i < meta.classInfoCount(); ++i) {
    const QString name = meta.classInfo(i).name();
    // The prefix is 7 characters long, so "DispId.12" is kept under "12".
    if (name.startsWith("DispId.")) dispIds[name.mid(7)] = meta.classInfo(i).value();
  }
  // Compared before the loop, since operator[] below inserts an empty entry for an id that is
  // missing.
  EXPECT_EQ(dispIds.size(), members.size());
  for (const DispatchMember& member : members) {
    SCOPED_TRACE(member.name);
    EXPECT_EQ(dispIds[QString::number(member.dispId)], member.name);
    if (member.property) {
      const int index = meta.indexOfProperty(member.name);
      // A missing property gives -1 and an inherited one an index below the offset; both fail.
      // ASSERT_GE leaves the function, so the members after this one are not checked.
      ASSERT_GE(index, meta.propertyOffset());
      const QMetaProperty property = meta.property(index);
      EXPECT_STREQ(property.typeName(), member.type);
      EXPECT_TRUE(property.isWritable());
    } else {
      const QMetaMethod method = FindMethod(meta, member.name, QMetaMethod::Method);
      ASSERT_TRUE(method.isValid());
      EXPECT_STREQ(method.typeName(), member.type);
      EXPECT_EQ(Parameters(method), QString(member.parameters));
    }
  }
}

}  // namespace qv::ui::testing
