// The two macros every platform header uses: one for exported names and one for
// the calling convention of functions that cross a module boundary. Both are
// empty on POSIX; a Win32 build of this same interface gives them meaning.
#pragma once

#if defined(_WIN32)
#  define PLATFORM_CALL __stdcall
#  define PLATFORM_EXPORT __declspec(dllexport)
#else
#  define PLATFORM_CALL
#  define PLATFORM_EXPORT __attribute__((visibility("default")))
#endif
