#pragma once

// Base of the units that fill the pixel type factory while the library is
// loaded. A unit is a static object defined in one source file of the library
// (one unit per format family); its constructor first registers the unit's
// pixel types, then builds its converters and registers them. The converters
// live as long as the unit, that is until the library unloads, and are
// destroyed in the reverse order of their construction.
//
// The factory's registries are made on first use, so units may be loaded in
// any order; no identifier and no pair is registered by two units.

#include <memory>
#include <utility>
#include <vector>

#include "QvComplexConverter.h"
#include "QvPixelConverter.h"
#include "QvPixelType.h"
#include "QvPixelTypeFactory.h"

class QvRegistrationUnit {
 public:
  QvRegistrationUnit(const QvRegistrationUnit&) = delete;
  QvRegistrationUnit& operator=(const QvRegistrationUnit&) = delete;

 protected:
  QvRegistrationUnit() = default;
  ~QvRegistrationUnit() {
    while (!m_converters.empty()) {
      m_converters.pop_back();
    }
  }

  // Registers a prototype under the id; the factory takes it over, and a
  // prototype that it refuses is deleted here.
  static void AddPixelType(const QvPixelTypeID& id, const QvPixelType* prototype) {
    if (QvPixelTypeFactory::RegisterPixelType(id, prototype) != 0) {
      delete prototype;
    }
  }

  // Builds a converter that the unit keeps, without registering it (a step
  // that a chain shares, for example).
  template <class Converter, class... Args>
  Converter& Keep(Args&&... args) {
    auto converter = std::make_unique<Converter>(std::forward<Args>(args)...);
    Converter& kept = *converter;
    m_converters.push_back(std::move(converter));
    return kept;
  }

  // Builds a converter that the unit keeps and registers it under its own
  // source and destination identifiers.
  template <class Converter, class... Args>
  Converter& Add(Args&&... args) {
    Converter& converter = Keep<Converter>(std::forward<Args>(args)...);
    QvPixelTypeFactory::RegisterPixelConverter(converter);
    return converter;
  }

  // Builds and registers one converter of each of the given classes with the
  // same constructor arguments (a source's converters to the display formats).
  template <class... Converters, class... Args>
  void AddEach(const Args&... args) {
    (Add<Converters>(args...), ...);
  }

  // Registers an owning chain of two new converters.
  QvComplexConverter& AddOwningChain(std::unique_ptr<QvPixelConverter> first,
                                     std::unique_ptr<QvPixelConverter> second) {
    return Add<QvComplexConverter>(first.release(), second.release(), true);
  }

  // Registers a chain of two converters that the unit keeps (and registers)
  // on their own.
  QvComplexConverter& AddSharedChain(QvPixelConverter& first, QvPixelConverter& second) {
    return Add<QvComplexConverter>(&first, &second, false);
  }

 private:
  std::vector<std::unique_ptr<QvPixelConverter>> m_converters;
};
