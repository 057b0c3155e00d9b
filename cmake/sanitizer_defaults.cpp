// Defaults of the sanitizer runtimes for the project's executables in a
// sanitizer build, so that running a test or program by hand behaves as the
// test command does. The environment (ASAN_OPTIONS, LSAN_OPTIONS) still wins.

extern "C" {

// Allocations that system libraries keep for the life of the process.
const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libQt6Core.so\n"
           "leak:libQt6Gui.so\n"
           "leak:libdbus-1.so\n"
           "leak:libglib-2.0.so\n"
           "leak:libcups.so\n";
}

const char* __asan_default_options() { return "detect_stack_use_after_return=1:strict_string_checks=1"; }

const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

}  // extern "C"
