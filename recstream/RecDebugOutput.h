#pragma once

// The library's trace lines (the "debugger output" of the writer and the
// reader). Nothing listens by default; a sink may be installed, for example
// by a test that checks the lines.
using RecDebugSink = void (*)(const char* text);

void SetRecDebugSink(RecDebugSink sink);
void RecDebugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
