/*
 * Keeps two ordered maps, one from identifier to prototype and one from identifier pair to
 * converter, and answers look-ups from them. Registration creates a map when it is first needed;
 * look-ups never create one and treat a missing map as an empty registry. Types are handed out as
 * clones of their prototypes, while converters are handed out by reference to the registered
 * object itself. Nothing here locks, so registration has to be finished before look-ups run on
 * other threads.
 */
#include "QvPixelTypeFactory.h"

#include "QvRegistryContents.h"

#include <map>
#include <memory>
#include <new>
#include <utility>

#include "QvPixelConverter.h"
#include "QvPixelType.h"
#include "QvResultCode.h"

namespace {

// Deletes through the virtual destructor, so a prototype of a subclass is destroyed whole and its
// memory goes back through the class's own operator.
struct PrototypeDelete {
  void operator()(const QvPixelType* type) const { delete type; }
};

using TypeMap = std::map<uint32_t, std::unique_ptr<const QvPixelType, PrototypeDelete>>;
using ConverterMap = std::map<std::pair<uint32_t, uint32_t>, const QvPixelConverter*>;

// Both registries are made on the first registration into them (so that the
// order in which the library's units are loaded cannot matter) and live until
// the library unloads; the type registry then deletes its prototypes.
std::unique_ptr<TypeMap>& Types() {
  // Stays null until a registration fills it, so every reader tests the pointer first.
  static std::unique_ptr<TypeMap> types;
  return types;
}

std::unique_ptr<ConverterMap>& Converters() {
  static std::unique_ptr<ConverterMap> converters;
  return converters;
}

template <typename Map>
Map* Create(std::unique_ptr<Map>& slot) {
  // A failed allocation leaves the slot null, and the next registration tries again.
  if (!slot) {
    slot.reset(new (std::nothrow) Map);
  }
  return slot.get();
}

// What GetConverter gives for a pair that is not registered.
class UnsupportedConverter : public QvPixelConverter {
 public:
  // The identifiers are zero placeholders, so the types this object reports say nothing about the
  // pair that was asked for.
  UnsupportedConverter() : QvPixelConverter(QvPixelTypeID(), QvPixelTypeID(), 1, 1, 1, 1) {}
  using QvPixelConverter::Convert;
  // Overriding the frame conversion skips the base loop, so neither buffer is touched. The
  // overload with a filter ends here too, since it calls this method virtually.
  uint32_t Convert(const unsigned char*, uint32_t, uint32_t, unsigned char*, uint32_t, uint32_t, uint32_t, uint32_t,
                   uint32_t, uint32_t) const override {
    return QV_RESULT_NOT_SUPPORTED;
  }
};

}  // namespace

uint32_t QvPixelTypeFactory::RegisterPixelType(const QvPixelTypeID& id, const QvPixelType* prototype) {
  TypeMap* types = Create(Types());
  if (types == nullptr) {
    return QV_RESULT_NOT_ENOUGH_MEMORY;
  }
  // The duplicate test has to come before emplace: emplace may wrap the pointer in an owning
  // element first and would then delete the caller's prototype when the key is taken.
  if (prototype == nullptr || types->count(id) != 0) {
    return QV_RESULT_INVALID_ARGUMENT;
  }
  types->emplace(id.GetValue(), prototype);
  return QV_RESULT_OK;
}

QvPixelType* QvPixelTypeFactory::CreatePixelType(const QvPixelTypeID& id) {
  const TypeMap* types = Types().get();
  if (types == nullptr) {
    return nullptr;
  }
  const auto it = types->find(id);
  // Null can also mean that the clone found no memory, so it does not prove that the identifier is
  // unregistered.
  return it == types->end() ? nullptr : it->second->Clone();
}

bool QvPixelTypeFactory::HasPixelType(const QvPixelTypeID& id) {
  const TypeMap* types = Types().get();
  return types != nullptr && types->count(id) != 0;
}

uint32_t QvPixelTypeFactory::RegisterPixelConverter(const QvPixelTypeID& source, const QvPixelTypeID& destination,
                                                    const QvPixelConverter* converter) {
  ConverterMap* converters = Create(Converters());
  if (converters == nullptr) {
    return QV_RESULT_NOT_ENOUGH_MEMORY;
  }
  // Emplace leaves an earlier entry in place and reports false. No separate duplicate test is
  // needed as for types, because the map holds plain pointers and deletes nothing.
  if (converter == nullptr ||
      !converters->emplace(std::make_pair(source.GetValue(), destination.GetValue()), converter).second) {
    return QV_RESULT_INVALID_ARGUMENT;
  }
  return QV_RESULT_OK;
}

uint32_t QvPixelTypeFactory::RegisterPixelConverter(const QvPixelConverter& converter) {
  // Only the address is stored, so the converter has to outlive its use through the registry.
  return RegisterPixelConverter(converter.GetSourceType(), converter.GetDestinationType(), &converter);
}

uint32_t QvPixelTypeFactory::ReplacePixelConverter(const QvPixelConverter& converter,
                                                   const QvPixelConverter** previous) {
  ConverterMap* converters = Create(Converters());
  if (converters == nullptr) {
    return QV_RESULT_NOT_ENOUGH_MEMORY;
  }
  const auto key = std::make_pair(converter.GetSourceType().GetValue(), converter.GetDestinationType().GetValue());
  // For a new pair the index operator inserts a null pointer, which is what previous then
  // receives. The slot is filled right after, so no null entry stays behind for GetConverter to
  // dereference.
  const QvPixelConverter*& slot = (*converters)[key];
  if (previous != nullptr) {
    *previous = slot;
  }
  slot = &converter;
  return QV_RESULT_OK;
}

bool QvPixelTypeFactory::HasConverter(const QvPixelTypeID& source, const QvPixelTypeID& destination) {
  const ConverterMap* converters = Converters().get();
  return converters != nullptr && converters->count(std::make_pair(source.GetValue(), destination.GetValue())) != 0;
}

const QvPixelConverter& QvPixelTypeFactory::GetConverter(const QvPixelTypeID& source,
                                                         const QvPixelTypeID& destination) {
  const ConverterMap* converters = Converters().get();
  if (converters != nullptr) {
    const auto it = converters->find(std::make_pair(source.GetValue(), destination.GetValue()));
    if (it != converters->end()) {
      return *it->second;
    }
  }
  // Made on the first miss and shared by all later ones.
  static const UnsupportedConverter unsupported;
  return unsupported;
}

// Identifiers come out in ascending order, as the map keeps them; the list is empty when nothing
// was registered.
std::vector<uint32_t> QvRegisteredPixelTypes() {
  std::vector<uint32_t> ids;
  if (const TypeMap* types = Types().get()) {
    for (const auto& entry : *types) {
      ids.push_back(entry.first);
    }
  }
  return ids;
}

// Ordered by source identifier, then by destination.
std::vector<std::pair<uint32_t, uint32_t>> QvRegisteredConverterPairs() {
  std::vector<std::pair<uint32_t, uint32_t>> pairs;
  if (const ConverterMap* converters = Converters().get()) {
    for (const auto& entry : *converters) {
      pairs.push_back(entry.first);
    }
  }
  return pairs;
}
