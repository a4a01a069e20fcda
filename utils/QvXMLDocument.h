#pragma once

// One XML document with a cursor: the current element, on which the element,
// attribute and value operations act. Typed reads check the text's form and
// range and fail with code 18 and fixed texts; numbers are written as a
// standard stream writes them (at most 6 significant digits for floating
// point). WriteToFile writes the document back pretty-printed; a read-only
// file is never written over.
//
// Files are parsed without fetching anything: no external DTD, entity or
// schema is loaded and no network is used. Texts are UTF-8 on the caller's
// side. The file name may be a symbolic link; the document then reads and
// writes the file the link points to. `long` and `unsigned long` values keep
// 32-bit semantics (read modulo 2^32, written as their low 32 bits).
//
// One thread uses a document at a time.

#include <cstdint>
#include <memory>
#include <string>

#include "QvErrorInterface.h"
#include "QvExport.h"

class QV_EXPORT QvXMLDocument : public QvErrorInterface {
 public:
  explicit QvXMLDocument(const std::string& fileName);
  ~QvXMLDocument() override;
  QvXMLDocument(const QvXMLDocument&) = delete;
  QvXMLDocument& operator=(const QvXMLDocument&) = delete;

  // Life and files.
  uint32_t LoadDocument();
  uint32_t CreateDocument(const std::string& rootName);
  uint32_t WriteToFile();

  // Elements.
  uint32_t CreateElement(const std::string& name);
  uint32_t CreateElement(const std::string& name, const char* value);
  uint32_t CreateElement(const std::string& name, const std::string& value);
  uint32_t CreateElement(const std::string& name, char value);
  uint32_t CreateElement(const std::string& name, unsigned char value);
  uint32_t CreateElement(const std::string& name, short value);
  uint32_t CreateElement(const std::string& name, unsigned short value);
  uint32_t CreateElement(const std::string& name, int value);
  uint32_t CreateElement(const std::string& name, unsigned int value);
  uint32_t CreateElement(const std::string& name, long value);
  uint32_t CreateElement(const std::string& name, unsigned long value);
  uint32_t CreateElement(const std::string& name, float value);
  uint32_t CreateElement(const std::string& name, double value);
  uint32_t CreateElement(const std::string& name, bool value);
  uint32_t DeleteElement();
  uint32_t SetName(const std::string& name);
  uint32_t GetName(std::string& name) const;
  bool HasChildElements() const;

  // Attributes of the cursor element.
  uint32_t SetAttribute(const std::string& name, const char* value);
  uint32_t SetAttribute(const std::string& name, const std::string& value);
  uint32_t SetAttribute(const std::string& name, char value);
  uint32_t SetAttribute(const std::string& name, unsigned char value);
  uint32_t SetAttribute(const std::string& name, short value);
  uint32_t SetAttribute(const std::string& name, unsigned short value);
  uint32_t SetAttribute(const std::string& name, int value);
  uint32_t SetAttribute(const std::string& name, unsigned int value);
  uint32_t SetAttribute(const std::string& name, long value);
  uint32_t SetAttribute(const std::string& name, unsigned long value);
  uint32_t SetAttribute(const std::string& name, float value);
  uint32_t SetAttribute(const std::string& name, double value);
  uint32_t SetAttribute(const std::string& name, bool value);
  uint32_t RemoveAttribute(const std::string& name);
  uint32_t GetAttribute(const std::string& name, std::string& value) const;
  uint32_t GetAttribute(const std::string& name, char& value) const;
  uint32_t GetAttribute(const std::string& name, unsigned char& value) const;
  uint32_t GetAttribute(const std::string& name, short& value) const;
  uint32_t GetAttribute(const std::string& name, unsigned short& value) const;
  uint32_t GetAttribute(const std::string& name, int& value) const;
  uint32_t GetAttribute(const std::string& name, unsigned int& value) const;
  uint32_t GetAttribute(const std::string& name, long& value) const;
  uint32_t GetAttribute(const std::string& name, unsigned long& value) const;
  uint32_t GetAttribute(const std::string& name, float& value) const;
  uint32_t GetAttribute(const std::string& name, double& value) const;
  uint32_t GetAttribute(const std::string& name, bool& value) const;

  // Values of elements: the value of an element is its first child when
  // that is a text node.
  uint32_t SetValue(const char* value);
  uint32_t SetValue(const std::string& value);
  uint32_t SetValue(char value);
  uint32_t SetValue(unsigned char value);
  uint32_t SetValue(short value);
  uint32_t SetValue(unsigned short value);
  uint32_t SetValue(int value);
  uint32_t SetValue(unsigned int value);
  uint32_t SetValue(long value);
  uint32_t SetValue(unsigned long value);
  uint32_t SetValue(float value);
  uint32_t SetValue(double value);
  uint32_t SetValue(bool value);
  uint32_t GetValue(std::string& value) const;
  uint32_t GetValue(char& value) const;
  uint32_t GetValue(unsigned char& value) const;
  uint32_t GetValue(short& value) const;
  uint32_t GetValue(unsigned short& value) const;
  uint32_t GetValue(int& value) const;
  uint32_t GetValue(unsigned int& value) const;
  uint32_t GetValue(long& value) const;
  uint32_t GetValue(unsigned long& value) const;
  uint32_t GetValue(float& value) const;
  uint32_t GetValue(double& value) const;
  uint32_t GetValue(bool& value) const;
  // The value of the first element `name` below the cursor; the cursor stays.
  uint32_t GetValue(const std::string& name, std::string& value) const;
  uint32_t GetValue(const std::string& name, char& value) const;
  uint32_t GetValue(const std::string& name, unsigned char& value) const;
  uint32_t GetValue(const std::string& name, short& value) const;
  uint32_t GetValue(const std::string& name, unsigned short& value) const;
  uint32_t GetValue(const std::string& name, int& value) const;
  uint32_t GetValue(const std::string& name, unsigned int& value) const;
  uint32_t GetValue(const std::string& name, long& value) const;
  uint32_t GetValue(const std::string& name, unsigned long& value) const;
  uint32_t GetValue(const std::string& name, float& value) const;
  uint32_t GetValue(const std::string& name, double& value) const;
  uint32_t GetValue(const std::string& name, bool& value) const;

  // Cursor.
  uint32_t GotoParentElement();
  // The first element `name` among all descendants of the cursor.
  uint32_t GotoElement(const std::string& name);
  // The first direct child `name` whose attribute has exactly `value`.
  uint32_t GotoElement(const std::string& name, const std::string& attribute, const std::string& value);
  uint32_t GotoPreviousElement();
  uint32_t GotoNextElement();
  uint32_t GotoFirstChild();
  uint32_t GotoLastChild();

 private:
  struct Impl;

  template <typename T>
  uint32_t CreateTyped(const std::string& name, T value);
  template <typename T>
  uint32_t GetAttributeTyped(const std::string& name, T& value) const;
  template <typename T>
  uint32_t GetValueTyped(T& value) const;
  template <typename T>
  uint32_t GetNamedValue(const std::string& name, T& value) const;
  template <typename Operation>
  uint32_t Guarded(Operation operation) const;
  uint32_t Fail(const std::string& message, uint32_t code, uint32_t line) const;

  std::unique_ptr<Impl> m_impl;
};
