#pragma once

// What a caller asks of an open or save file dialog, and what comes back.
// Filters are written the Windows way, "Desc (*.x)|*.x|All files (*.*)|*.*"
// (a trailing "||" is allowed); FileFilter turns them into Qt's filters.

#include <QString>
#include <cstdint>

namespace qv::ui {

struct FileDialogRequest {
  // Flags callers pass, with the values the Windows dialogs give them.
  static constexpr uint32_t OVERWRITE_PROMPT = 2;    // ask before replacing an existing file (save)
  static constexpr uint32_t HIDE_READ_ONLY = 4;      // no read-only check box (there never is one here)
  static constexpr uint32_t NO_VALIDATE = 256;       // the name is taken as typed
  static constexpr uint32_t PATH_MUST_EXIST = 2048;  // only an existing folder may be named
  static constexpr uint32_t FILE_MUST_EXIST = 4096;  // only an existing file can be chosen (open)

  QString title;             // empty: the dialog's own title
  QString filter;            // "Desc (*.x)|*.x|..."; empty: every file
  int filterIndex = 1;       // the filter shown first, counted from 1
  QString folder;            // the folder shown first; empty: the current folder
  QString fileName;          // the name proposed
  QString defaultExtension;  // added to a name typed without one ("XML", no dot)
  uint32_t flags = 0;
};

struct FileDialogResult {
  bool accepted = false;  // false: the user cancelled (no error)
  QString path;           // the chosen file, absolute
  int filterIndex = 1;    // the filter in use when the user chose, from 1
};

}  // namespace qv::ui
