/*
 * Builds failure records; both arrays are zeroed before the cut texts are copied in, so the bytes
 * after each terminator are defined too.
 */
#include "QvErrorInfo.h"

#include <cstring>

#include "QvErrorText.h"

QvErrorInfo::QvErrorInfo() : Message{}, ResultCode(0), SourceFile{}, SourceLine(0), SystemError(0) {}

QvErrorInfo::QvErrorInfo(const char* message, uint32_t code, const char* file, uint32_t line, uint32_t systemError)
    : Message{}, ResultCode(code), SourceFile{}, SourceLine(line), SystemError(systemError) {
  qv::utils::CopyErrorText(Message, message);
  qv::utils::CopyErrorText(SourceFile, file);
}
