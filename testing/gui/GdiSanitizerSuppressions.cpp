// Fontconfig keeps its configuration and caches for the life of the
// process; the leak checker of sanitizer builds is told to ignore them.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
