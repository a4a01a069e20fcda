/* Linked into every shared library and module of a thread-checker build
   (QV_TSAN), whose references to atexit are wrapped onto this one.

   A shared library's atexit normally comes from the C library's static part
   and registers the handler for that library, so that unloading it runs the
   handler then and there. The thread checker's runtime defines atexit
   itself, which the linker takes first: the handler is then the process's,
   and a library unloaded by dlclose leaves it behind, to be called into
   unmapped code at exit. This copy, one per library, registers the handler
   for its library again, as the C library's own does. */

extern void* __dso_handle __attribute__((visibility("hidden")));
int __cxa_atexit(void (*function)(void*), void* argument, void* library);

static void CallHandler(void* handler) { ((void (*)(void))handler)(); }

__attribute__((visibility("hidden"))) int __wrap_atexit(void (*handler)(void)) {
  return __cxa_atexit(CallHandler, (void*)handler, __dso_handle);
}
