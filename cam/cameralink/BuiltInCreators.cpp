/*
 * Recognises the library's two creators by their exact dynamic type, so a class derived from
 * either does not count.
 */
#include "BuiltInCreators.h"

#include <typeinfo>

#include "QvCameraCreator.h"
#include "QvCameraLVDS.h"
#include "QvCameraLink.h"

namespace qv::cam {

bool IsBuiltInCreator(const QvCameraCreator& creator) {
  const std::type_info& type = typeid(creator);
  return type == typeid(QvCameraLinkCreator) || type == typeid(QvCameraLVDSCreator);
}

}  // namespace qv::cam
