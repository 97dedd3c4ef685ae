// Built into every program of a sanitizer build (not into the base library): the options the
// engine's tests rely on, so that no environment variable is needed. A variable that is set
// still wins.

// Huge allocations fail as they do without the sanitizer, so that "Out of memory!" is reported
// and can be tested; leaks of the system libraries (SDL, Mesa) at exit are not reported.
extern "C" const char *__asan_default_options() {
  return "allocator_may_return_null=1:detect_leaks=0";
}

extern "C" const char *__ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
