/*
 * Keeps the extension's name, fixed at construction, and returns it by reference.
 */
#include "QvExtension.h"

QvExtension::QvExtension(const std::string& name) : m_name(name) {}

QvExtension::~QvExtension() = default;

const std::string& QvExtension::GetName() const { return m_name; }
