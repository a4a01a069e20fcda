#pragma once

#include <cstdint>
#include <string>

#include "HostSerialPort.h"

namespace qv::platform {

// The comm control of a form: one COM port driven through its properties as
// the application's forms use them (port number, settings text such as
// "19200,N,8,1", receive length, the text received so far, the text to
// transmit, the open state). Setting a property that the port refuses leaves
// the control as it was and returns false with an error number and text in
// LastError(), as the control would raise them. Texts are bytes as they
// travel. One thread (the user interface's) uses it.
class CommControl {
 public:
  // The control's error numbers.
  static constexpr int32_t ERR_INVALID_PROPERTY_VALUE = 380;
  static constexpr int32_t ERR_INVALID_PORT = 8002;
  static constexpr int32_t ERR_PORT_ALREADY_OPEN = 8005;
  static constexpr int32_t ERR_PORT_NOT_OPEN = 8018;
  static constexpr int32_t ERR_SET_COMM_STATE = 8015;

  struct Error {
    int32_t number = 0;
    std::string description;
  };

  int16_t CommPort() const { return port_; }
  // Refused while the port is open.
  bool SetCommPort(int16_t port);

  const std::string& Settings() const { return settings_; }
  // "baud,parity,data bits,stop bits": parity N, E or O, 7 or 8 data bits,
  // 1 or 2 stop bits; an open port takes them at once.
  bool SetSettings(const std::string& settings);

  // 0: Input takes everything that has arrived; n: at most n characters.
  int16_t InputLen() const { return inputLen_; }
  void SetInputLen(int16_t length) { inputLen_ = length < 0 ? 0 : length; }

  bool PortOpen() const { return open_; }
  // True opens the COM port CommPort (its device path: HostSerialPort::
  // DevicePath) with the settings; false closes it.
  bool SetPortOpen(bool open);

  // The text received so far; reading it takes it out of the receive
  // buffer. "" while closed.
  std::string Input();
  // Transmits the text; refused while closed.
  bool SetOutput(const std::string& text);

  const Error& LastError() const { return error_; }

 private:
  bool Fail(int32_t number, const std::string& description);

  int16_t port_ = 1;
  std::string settings_ = "9600,N,8,1";
  HostSerialSettings parsed_;
  int16_t inputLen_ = 0;
  bool open_ = false;
  std::string pending_;  // read from the port beyond InputLen
  HostSerialPort device_;
  Error error_;
};

}  // namespace qv::platform
