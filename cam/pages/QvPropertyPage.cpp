#include "QvPropertyPage.h"

#include <dlfcn.h>

#include <cstring>
#include <typeinfo>

namespace {

// The file of the module that holds `address`; null when none.
const char* ModuleOf(const void* address) {
  Dl_info info{};
  if (::dladdr(address, &info) == 0) return nullptr;
  return info.dli_fname;
}

}  // namespace

QvPropertyPage::QvPropertyPage(uint32_t templateId, std::string caption, QvCameraInterface* camera)
    : m_templateId(templateId), m_caption(std::move(caption)), m_camera(camera) {}

QvPropertyPage::~QvPropertyPage() = default;

// A class's type information lives in the module that defines the class (its
// first virtual function): compared with the module of this library's code.
bool QvPropertyPage::IsFromOtherModule() const {
  const char* own = ModuleOf(reinterpret_cast<const void*>(&ModuleOf));
  const char* page = ModuleOf(&typeid(*this));
  if (own == nullptr || page == nullptr) return false;
  return std::strcmp(own, page) != 0;
}

void* QvPropertyPage::CreateView(void*) { return nullptr; }

void QvPropertyPage::SetModified(bool modified) {
  if (m_modifiedHook) m_modifiedHook(modified);
}
