#pragma once

// The camera types a program can create for a connected grabber: a
// process-wide table keyed by camera ID (module ID x 256 + sub-module ID),
// filled by the library's own types when it loads and by camera plug-ins,
// which the first registry of the process loads. Each registry object has
// its own current entry over the shared table; the searches make an entry
// current and CreateCamera creates its type. A registry object is used by
// one thread at a time; the table and the plug-in list have locks of their
// own.

#include <cstdint>
#include <functional>
#include <list>
#include <string>

#include "QvErrorInterface.h"
#include "QvExport.h"

class QvCameraInterface;
class QvGrabber;
struct QvCameraCreator;

class QV_EXPORT QvCameraRegistry : public QvErrorInterface {
 public:
  // Loads the camera plug-ins on the first construction in the process.
  QvCameraRegistry();
  ~QvCameraRegistry() override;

  // 18 (no message) for ID 0, an empty name or a null creator; an entry goes
  // after those of the same ID. The list form stops at the first failure.
  static uint32_t AddCamera(uint32_t id, const std::string& name, QvCameraCreator* creator);
  static uint32_t AddCamera(std::list<uint32_t> ids, const std::string& name, QvCameraCreator* creator);
  // Removes every entry of the creator; 25 when it had none.
  static uint32_t RemoveCamera(const QvCameraCreator* creator);
  static uint32_t GetCameraID(uint8_t moduleId, uint8_t subModuleId);

  uint16_t CountCameras() const;
  uint16_t CountCameras(uint32_t id) const;
  // Names compare byte by byte.
  uint16_t CountCameras(const std::string& name) const;
  uint32_t GotoFirstCamera();
  uint32_t GotoNextCamera();
  // ID 0 stands for every ID (the Goto forms).
  uint32_t FindCamera(uint32_t id);
  uint32_t FindCamera(const std::string& name);
  uint32_t FindNextCamera(uint32_t id);
  uint32_t FindNextCamera(const std::string& name);
  uint32_t GetName(std::string& name) const;
  uint32_t GetID(uint32_t& id) const;
  uint32_t GetModuleID(uint8_t& moduleId) const;
  uint32_t GetSubModuleID(uint8_t& subModuleId) const;
  // The camera selection dialog (types of `id`, 0: all); the chosen type
  // becomes current. 25 when it was cancelled or could not be shown.
  uint32_t SelectCamera(void* parent, uint32_t id);
  // Creates the current type for the connected grabber; the caller owns the
  // camera. A camera whose construction stored an error is not handed out.
  uint32_t CreateCamera(QvCameraInterface** camera, QvGrabber* grabber) const;
  uint32_t CreateCamera(const std::string& name, QvCameraInterface** camera, QvGrabber* grabber);

 private:
  uint32_t Fail(const char* message, uint32_t code, uint32_t line) const;
  // Makes the first entry after `after` (0: from the start) that matches
  // current; none is current after a failure, which stores the message.
  uint32_t Step(uint64_t after, const std::function<bool(uint32_t, const std::string&)>& match, const char* failure);
  uint32_t CurrentID(uint32_t& id) const;

  bool m_currentValid = false;
  uint64_t m_current = 0;
};
