// Linked into the tests that tests/sanitizer/test-options.txt marks "full-unwind": every
// allocation keeps its whole stack, so a leak that runs through a library's frames still
// meets its suppression. ASAN_OPTIONS from the environment adds to this.
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }
