// Leaks that LeakSanitizer reports from the font configuration library Qt loads on first text
// layout; they are that library's caches, freed by nobody at exit, not ours. Linked into the
// widget tests so that sanitizer runs need no environment setting.

extern "C" const char* __lsan_default_suppressions() {  // NOLINT: name fixed by the sanitizer
  return "leak:libfontconfig.so\n";
}
