// Sanitizer settings of the test programs that open Firebird databases through
// the embedded engine: the access test program, and the program the
// application tests run with a stand-in parser. They live here, linked into
// those test programs only, so that no library or product program carries them.
//
// The Firebird client and its embedded engine keep process-wide caches (character
// set converters, ICU tables, plugin state) that they never free. LeakSanitizer
// would report them at exit of every program that opened a database; the
// program's own leaks are still reported.
// GCC 12's AddressSanitizer misreads the dynamic thread-local storage that the
// client library and its plugins use under glibc 2.36, and its leak checker then
// crashes at exit walking a bogus block. Not intercepting __tls_get_addr avoids
// that; the blocks themselves are ordinary heap memory and still checked.
// ASAN_OPTIONS and LSAN_OPTIONS given in the environment are applied after these.

extern "C" const char* __asan_default_options() {
  return "intercept_tls_get_addr=0";
}

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfbclient.so\nleak:libEngine12.so\nleak:libicuuc.so\nleak:libicui18n.so\nleak:libicudata."
         "so\n";
}
