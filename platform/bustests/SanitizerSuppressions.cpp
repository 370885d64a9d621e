// Under the leak checker: fontconfig keeps its parsed configuration for the
// life of the process, which the checker would report as a leak.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
