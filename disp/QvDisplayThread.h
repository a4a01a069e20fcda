#pragma once

// The display thread of one sub-display: it takes each new image of the
// sub-display's buffer queue and shows it, until it is stopped. The display
// owns it through the record. It reads the record's flags and buffer (atomics)
// and the display's focus; drawing is serialised by the display's gate.

#include <cstdint>

#include "QvExport.h"
#include "QvThread.h"

class QvDisplayEx;
class QvDisplayInfo;

class QV_EXPORT QvDisplayThread : public QvThread {
 public:
  QvDisplayThread(QvDisplayEx& display, uint16_t index, QvDisplayInfo& record);
  // Stops the thread and waits for its end (Finish).
  ~QvDisplayThread() override;

  // Asks the thread to stop, aborts the buffer's pending reads so that a wait
  // for an image ends, and waits for the thread's end 10 ms at a time,
  // aborting the reads again after each wait that timed out.
  void Finish();

 protected:
  uint32_t Run() override;

 private:
  QvDisplayEx* m_display;
  uint16_t m_index;
  QvDisplayInfo* m_record;
};
