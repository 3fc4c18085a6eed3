// The widget tests load Qt's font and message-bus libraries, which keep caches until the
// process ends; the leak checker of sanitizer builds would report them as ours.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}
#endif
