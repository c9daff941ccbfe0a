// Fontconfig keeps what it has read for the life of the process, by design;
// the leak checker would report it after every test that lays out text.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
