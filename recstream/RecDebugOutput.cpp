/*
 * Formats each trace line into a 512-byte stack buffer, cutting longer text, and passes it to the
 * installed sink on the calling thread.
 */
#include "RecDebugOutput.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace {
std::atomic<RecDebugSink> g_sink{nullptr};
}

void SetRecDebugSink(RecDebugSink sink) { g_sink.store(sink); }

void RecDebugPrint(const char* format, ...) {
  RecDebugSink sink = g_sink.load();
  if (sink == nullptr) {
    return;
  }
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  sink(text);
}
