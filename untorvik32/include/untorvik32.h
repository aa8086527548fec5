/* untorvik32.h - the public C API of the decompression library.
 *
 * Conventions: reset with Untorvik_Initialise, set options one call each,
 * install a callback (or a window handle), call Untorvik, then read
 * Untorvik_GetLastError / Untorvik_GetLastWarning. Integer arguments are int32_t
 * of which 16-bit options examine only the low 16 bits. Texts are copied;
 * nothing is freed across this interface and no C++ exception leaves it. Every
 * run ends by resetting the options (callback, window handles and the last
 * error and warning stay).
 */
#ifndef UNTORVIK32_H
#define UNTORVIK32_H

#include <stdint.h>

#if defined(_WIN32)
#  define UNTORVIK_CALL __stdcall
#  if defined(UNTORVIK32_BUILDING)
#    define UNTORVIK_API __declspec(dllexport)
#  else
#    define UNTORVIK_API __declspec(dllimport)
#  endif
#else
#  define UNTORVIK_CALL
#  define UNTORVIK_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Library identifier (1 here), message kind and the text after its six leading
 * characters; reply 255 aborts the run, kind 24 takes an overwrite answer 0..3. */
typedef int16_t (UNTORVIK_CALL *UntorvikCallback)(int32_t library, int32_t kind, const char *text);
typedef int16_t (UNTORVIK_CALL *UntorvikCallbackEx)(int32_t library, int32_t kind, const char *text,
                                                    intptr_t user_value);

/* Run entry: -1 without archive name, -2 without message buffer; otherwise the
 * bytes placed in the memory target, or the number of entries processed. */
UNTORVIK_API int32_t UNTORVIK_CALL Untorvik(void);
UNTORVIK_API int32_t UNTORVIK_CALL Untorvik_InMemory(const void *source, uint32_t source_size, void *target,
                                                     uint32_t target_capacity);

UNTORVIK_API void UNTORVIK_CALL Untorvik_Initialise(void);
UNTORVIK_API void UNTORVIK_CALL Untorvik_GetVersion(int16_t *major, int16_t *minor);
UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_GetLastError(void);
UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_GetLastWarning(void);
UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_SaveConfiguration(const char *path);

UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_InstallCallback(UntorvikCallback callback);
UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_InstallCallbackEx(UntorvikCallbackEx callback, intptr_t user_value);
UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_SetWindowHandle(void *window);
UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_SetParentWindowHandle(void *window);
UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_Abort(int32_t flag);

UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_ArchiveName(const char *path);
UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_Decrypt(const char *password);
UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_DisplayComment(int32_t flag);
UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_Exclude(const char *patterns);
UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_ExcludeListFile(const char *path);
UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_ExtractTo(const char *folder);
UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_Freshen(int32_t flag);
UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_FromMemory(const void *buffer, uint32_t size);
UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_Include(const char *patterns);
UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_IncludeListFile(const char *path);
UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_Overwrite(int32_t mode);
UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_RestoreAttributes(int32_t mask);
UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_RestoreStructure(int32_t flag);
UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_Test(int32_t flag);
UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_ToMemory(void *buffer, uint32_t capacity);
UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_ToPrinter(const char *name);
UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_Update(int32_t flag);
UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_View(int32_t flag);

/* The overwrite dialog's procedure (dialog, message, two parameters) -> handled. */
UNTORVIK_API intptr_t UNTORVIK_CALL UnzipDlgBoxProc(void *dialog, uint32_t message, uintptr_t wparam,
                                                    intptr_t lparam);

#ifdef __cplusplus
}
#endif

#endif /* UNTORVIK32_H */
