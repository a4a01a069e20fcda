#pragma once

// What a save or an export tells its user when it ends, decided in one place
// for every save of the system: the word for success ("File saved.") only
// when every frame or file asked for was written; otherwise how many of how
// many reached the disk and why the save ended short, such as "8 of 40 frames
// saved: the camera did not answer". Each program gives the words in its
// language; the rule is the same everywhere.

#include <array>
#include <cstdint>
#include <string>

#include "QvExport.h"

namespace qv::ui {

class QV_EXPORT SaveOutcome {
 public:
  // Why a save ended with fewer frames or files than asked.
  enum Shortfall : int {
    SHORT_NONE = 0,
    SHORT_NO_ANSWER,   // the camera did not answer (a frame of its memory)
    SHORT_UNREADABLE,  // a frame of a file or card could not be read
    SHORT_SOURCE_END,  // the source holds no more frames
    SHORT_DISK_FULL,
    SHORT_NOT_WRITTEN,  // a file could not be written
    SHORT_STOPPED,      // the user stopped it
    SHORT_KEPT,         // the user kept existing files
    SHORT_COUNT
  };

  // The words of one program and language. `counted` holds %1 (written),
  // %2 (asked) and %3 (why); `why` is indexed by Shortfall.
  struct Words {
    std::string complete;
    std::string counted;
    std::array<std::string, SHORT_COUNT> why;
  };

  explicit SaveOutcome(int64_t asked = 0) : m_asked(asked) {}

  void SetAsked(int64_t asked) { m_asked = asked; }
  void SetWritten(int64_t written) { m_written = written; }
  void AddWritten(int64_t frames = 1) { m_written += frames; }
  // The first cause of an early end is kept; `detail`, the system's
  // description of a failure, stands for the cause's words when given.
  void EndedBy(Shortfall why, const std::string& detail = {});

  int64_t Asked() const { return m_asked; }
  int64_t Written() const { return m_written; }
  // The cause; a save short without one counts as not written.
  Shortfall Why() const;
  // Every frame asked for reached the disk (a stop or a failure after the
  // last one takes nothing away).
  bool Complete() const { return m_written >= m_asked; }
  // The words of the end: `complete` or the counted text.
  std::string Text(const Words& words) const;

 private:
  int64_t m_asked = 0;
  int64_t m_written = 0;
  Shortfall m_why = SHORT_NONE;
  std::string m_detail;
};

}  // namespace qv::ui
