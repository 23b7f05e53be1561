// Linked into the sanitizer build only. libtinfo keeps the terminal
// description setupterm loaded (and, after a refused one, what it read before
// refusing: the program then ends at once): that memory is not the
// program's to free.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libtinfo.so\n";
}

// Quietly: a test reads the program's standard error line by line.
extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}
