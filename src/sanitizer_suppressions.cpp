// Linked into the sanitizer build only. ncurses keeps its terminal
// description after a refused newterm (the program then ends at once): that
// memory is not the program's to free.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libtinfo.so\n";
}

// Quietly: a test reads the program's standard error line by line.
extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}
