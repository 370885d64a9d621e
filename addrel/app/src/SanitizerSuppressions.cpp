// Under the leak checker of sanitizer builds: fontconfig keeps its parsed
// configuration for the life of the process, which is no leak of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
