/*
 * Keeps a pointer to the table in use, not a copy, so a table given to Set must outlive its use.
 */
#include "AviCalls.h"

namespace tavrel {

namespace {

const AviCalls kLibrary;
const AviCalls* g_current = &kLibrary;

}  // namespace

const AviCalls& AviCalls::Current() { return *g_current; }

void AviCalls::Set(const AviCalls* calls) { g_current = calls != nullptr ? calls : &kLibrary; }

}  // namespace tavrel
