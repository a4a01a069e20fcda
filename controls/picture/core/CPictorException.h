#pragma once

#include <string>

// What the image store throws when it fails (memory that cannot be had, a
// file it cannot handle): a message and the name of the operation that
// failed. The control catches it at its member boundary and turns it into
// its automation error "<message> [<operation>]". No lock of its own.
class CPictorException {
 public:
  CPictorException(std::string message, std::string operation)
      : m_message(std::move(message)), m_operation(std::move(operation)) {}

  const std::string& Message() const { return m_message; }
  const std::string& Operation() const { return m_operation; }
  // "<message> [<operation>]".
  std::string Description() const { return m_message + " [" + m_operation + "]"; }

 private:
  std::string m_message;
  std::string m_operation;
};

// The message of every out-of-memory path of the store.
inline constexpr const char* kPictorNoMemory = "Speicher konnte nicht angelegt werden!";
