#pragma once

// One data channel of a device: its 16-bit id and its name.

#include <string>

#include "QvExport.h"

class QV_EXPORT QvChannel {
 public:
  QvChannel();
  QvChannel(unsigned short id, const std::string& name);
  QvChannel(const QvChannel& other);
  QvChannel& operator=(const QvChannel& other);
  virtual ~QvChannel();

  unsigned short GetID() const;
  const std::string& GetName() const;

 private:
  unsigned short m_id;
  std::string m_name;
};
