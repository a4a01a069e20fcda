/*
 * Drives a serial port through properties: port number and settings text are checked when set,
 * opening applies them to the device, and input and output then go through it. A member that fails
 * records a number and a description and returns false. Received bytes are collected in a buffer
 * that closing the port empties.
 */
#include "CommControl.h"

#include <cstring>
#include <sstream>
#include <utility>
#include <vector>

namespace qv::platform {

namespace {

// Accepts text such as "9600,N,8,1". The result is built in a local copy, so the caller's settings
// stay untouched on failure.
bool ParseCommSettings(const std::string& text, HostSerialSettings& settings) {
  std::vector<std::string> fields;
  std::stringstream in(text);
  for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
  if (fields.size() != 4) return false;
  HostSerialSettings parsed;
  try {
    size_t used = 0;
    const long baud = std::stol(fields[0], &used);
    // stol stops at the first character that is not a digit, so "96x0" uses 2 of 4 characters and
    // is refused.
    if (used != fields[0].size() || baud <= 0 || baud > 4000000) return false;
    parsed.baud = static_cast<uint32_t>(baud);
  } catch (...) {
    // stol throws when there is no number or when it does not fit a long.
    return false;
  }
  if (fields[1].size() != 1) return false;
  switch (fields[1][0]) {
    case 'N':
    case 'n':
      parsed.parity = 'N';
      break;
    case 'E':
    case 'e':
      parsed.parity = 'E';
      break;
    case 'O':
    case 'o':
      parsed.parity = 'O';
      break;
    default:
      return false;
  }
  if (fields[2] == "7") {
    parsed.dataBits = 7;
  } else if (fields[2] == "8") {
    parsed.dataBits = 8;
  } else {
    return false;
  }
  if (fields[3] == "1") {
    parsed.stopBits = 1;
  } else if (fields[3] == "2") {
    parsed.stopBits = 2;
  } else {
    return false;
  }
  settings = parsed;
  return true;
}

}  // namespace

// The false result lets a caller record the error and return in one statement.
bool CommControl::Fail(int32_t number, const std::string& description) {
  error_ = {number, description};
  return false;
}

bool CommControl::SetCommPort(int16_t port) {
  // The number is used when the port is opened, so it cannot change under an open device.
  if (open_) return Fail(ERR_PORT_ALREADY_OPEN, "Port already open");
  if (port < 1 || port > 16) return Fail(ERR_INVALID_PORT, "Invalid port number");
  port_ = port;
  return true;
}

bool CommControl::SetSettings(const std::string& settings) {
  HostSerialSettings parsed;
  if (!ParseCommSettings(settings, parsed)) return Fail(ERR_INVALID_PROPERTY_VALUE, "Invalid property value");
  if (open_) {
    int systemError = 0;
    // The device is changed before the new text is stored, so a refusal leaves the old settings in
    // place.
    if (!device_.Apply(parsed, systemError)) return Fail(ERR_SET_COMM_STATE, std::strerror(systemError));
  }
  settings_ = settings;
  parsed_ = parsed;
  return true;
}

bool CommControl::SetPortOpen(bool open) {
  if (!open) {
    device_.Close();
    open_ = false;
    // Unread input is dropped, so it cannot turn up after the next opening.
    pending_.clear();
    return true;
  }
  if (open_) return Fail(ERR_PORT_ALREADY_OPEN, "Port already open");
  // Parsed again so that the text in settings_ and the values applied below agree.
  if (!ParseCommSettings(settings_, parsed_)) return Fail(ERR_INVALID_PROPERTY_VALUE, "Invalid property value");
  const std::string path = HostSerialPort::DevicePath(static_cast<unsigned>(port_));
  int systemError = 0;
  if (!device_.Open(path, systemError)) return Fail(ERR_INVALID_PORT, path + ": " + std::strerror(systemError));
  if (!device_.Apply(parsed_, systemError)) {
    // The device is released on failure; systemError was saved before, so closing cannot change
    // the message.
    device_.Close();
    return Fail(ERR_SET_COMM_STATE, path + ": " + std::strerror(systemError));
  }
  open_ = true;
  return true;
}

std::string CommControl::Input() {
  if (!open_) return {};
  char buffer[512];
  // Reads until the device has nothing more or reports an error, then decides how much to hand
  // out.
  for (long n; (n = device_.Read(buffer, sizeof buffer)) > 0;) pending_.append(buffer, static_cast<size_t>(n));
  // A length of 0 takes the whole buffer. With a length of 4 and 10 bytes pending, 4 are returned
  // and 6 stay; with 3 pending, those 3 are returned without waiting.
  if (inputLen_ == 0 || pending_.size() <= static_cast<size_t>(inputLen_)) return std::exchange(pending_, {});
  std::string taken = pending_.substr(0, static_cast<size_t>(inputLen_));
  pending_.erase(0, static_cast<size_t>(inputLen_));
  return taken;
}

bool CommControl::SetOutput(const std::string& text) {
  if (!open_) return Fail(ERR_PORT_NOT_OPEN, "Operation valid only when the port is open");
  // A short count and an error value both differ from the length, so either fails; part of the
  // text may already have been sent.
  if (device_.Write(text.data(), text.size()) != static_cast<long>(text.size())) {
    return Fail(ERR_SET_COMM_STATE, "The text could not be sent whole");
  }
  return true;
}

}  // namespace qv::platform
