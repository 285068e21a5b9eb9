#pragma once

// Marks a declaration as part of the library's interface. The library is compiled with hidden
// visibility, so that a shared build exports what carries the mark and nothing else: internal
// helpers stay inside it. Functions, variables and classes declared in the installed headers
// carry it; inline functions and templates need not.
#define ZVUIUTIL_EXPORT __attribute__((visibility("default")))
