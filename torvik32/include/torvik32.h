/* torvik32.h - the public C API of the compression library.
 *
 * Conventions: reset the option state with Torvik_Initialise, set options one
 * call each, install a callback, then call Torvik. Integer arguments are
 * int32_t of which 16-bit options examine only the low 16 bits; flags are
 * stored as 1 for any non-zero argument. Setters never fail loudly: a value
 * outside its set is ignored and the value in force is returned; text setters
 * return 1 when a copy was stored and 0 otherwise. Texts are copied; nothing is
 * freed across this interface and no C++ exception leaves it. Every run ends by
 * resetting the options (the callback, window handles and temporary folder stay).
 */
#ifndef TORVIK32_H
#define TORVIK32_H

#include <stdint.h>

#if defined(_WIN32)
#  define TORVIK_CALL __stdcall
#  if defined(TORVIK32_BUILDING)
#    define TORVIK_API __declspec(dllexport)
#  else
#    define TORVIK_API __declspec(dllimport)
#  endif
#else
#  define TORVIK_CALL
#  define TORVIK_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Library identifier (0 here, 1 from the decompression library), message kind
 * and the message text after its six leading characters. The reply steers the
 * run: 255 aborts it, kind 24 takes an overwrite answer 0..3. */
typedef int16_t (TORVIK_CALL *TorvikCallback)(int32_t library, int32_t kind, const char *text);
/* The same with the caller's user value, passed back unchanged. */
typedef int16_t (TORVIK_CALL *TorvikCallbackEx)(int32_t library, int32_t kind, const char *text,
                                                intptr_t user_value);

/* Run entry: performs the whole job; the count of entries processed, or with
 * memory output (Torvik_ToMemory) the bytes written: a 14-byte header (flags
 * low byte, method low byte, CRC-32, compressed size, uncompressed size) and
 * the entry's data. A run with memory output selects one file or the memory
 * input; more is error 16. When the output buffer is too small the run ends
 * with error 14 and the result is the capacity given, to be ignored. */
TORVIK_API int32_t TORVIK_CALL Torvik(void);
/* Resets the options, compresses `input_size` bytes at `input` (level 2, no
 * password) into a memory image in `output` and returns Torvik's result; 0
 * without running when a buffer is null or a size 0. */
TORVIK_API int32_t TORVIK_CALL Torvik_InMemory(const void *input, uint32_t input_size, void *output,
                                               uint32_t output_capacity);

TORVIK_API void TORVIK_CALL Torvik_Initialise(void);
TORVIK_API void TORVIK_CALL Torvik_GetVersion(int16_t *major, int16_t *minor);
TORVIK_API int16_t TORVIK_CALL Torvik_GetLastError(void);
TORVIK_API int16_t TORVIK_CALL Torvik_GetLastWarning(void);
TORVIK_API int16_t TORVIK_CALL Torvik_SaveConfiguration(const char *path);

TORVIK_API int16_t TORVIK_CALL Torvik_InstallCallback(TorvikCallback callback);
TORVIK_API int16_t TORVIK_CALL Torvik_InstallCallbackEx(TorvikCallbackEx callback, intptr_t user_value);
TORVIK_API int16_t TORVIK_CALL Torvik_SetWindowHandle(void *window);
TORVIK_API int16_t TORVIK_CALL Torvik_SetParentWindowHandle(void *window);
TORVIK_API int16_t TORVIK_CALL Torvik_Abort(int32_t flag);

TORVIK_API int16_t TORVIK_CALL Torvik_AppendTo(int32_t ignored);
TORVIK_API int16_t TORVIK_CALL Torvik_ArchiveName(const char *name);
TORVIK_API int16_t TORVIK_CALL Torvik_BuildSFX(int32_t flag);
TORVIK_API int16_t TORVIK_CALL Torvik_ClearAttributes(int32_t mask);
TORVIK_API int16_t TORVIK_CALL Torvik_Comment(const char *comment);
TORVIK_API int16_t TORVIK_CALL Torvik_Delete(int32_t flag);
TORVIK_API int16_t TORVIK_CALL Torvik_DeleteComment(int32_t flag);
TORVIK_API int16_t TORVIK_CALL Torvik_DisplayComment(int32_t flag);
TORVIK_API int16_t TORVIK_CALL Torvik_Encrypt(const char *password);
TORVIK_API int16_t TORVIK_CALL Torvik_Exclude(const char *patterns);
TORVIK_API int16_t TORVIK_CALL Torvik_ExcludeListFile(const char *path);
TORVIK_API int16_t TORVIK_CALL Torvik_Freshen(int32_t flag);
TORVIK_API int16_t TORVIK_CALL Torvik_FromMemory(const void *buffer, uint32_t size);
TORVIK_API int16_t TORVIK_CALL Torvik_Include(const char *patterns);
TORVIK_API int16_t TORVIK_CALL Torvik_IncludeArchive(int32_t filter);
TORVIK_API int16_t TORVIK_CALL Torvik_IncludeDirectoryEntries(int32_t flag);
TORVIK_API int16_t TORVIK_CALL Torvik_IncludeEmptyDirectoryEntries(int32_t flag);
TORVIK_API int16_t TORVIK_CALL Torvik_IncludeFilesNewer(const char *date);
TORVIK_API int16_t TORVIK_CALL Torvik_IncludeFilesOlder(const char *date);
TORVIK_API int16_t TORVIK_CALL Torvik_IncludeHidden(int32_t filter);
TORVIK_API int16_t TORVIK_CALL Torvik_IncludeListFile(const char *path);
TORVIK_API int16_t TORVIK_CALL Torvik_IncludeReadOnly(int32_t filter);
TORVIK_API int16_t TORVIK_CALL Torvik_IncludeSystem(int32_t filter);
TORVIK_API int16_t TORVIK_CALL Torvik_KeepCompatible(int32_t flag);
TORVIK_API int16_t TORVIK_CALL Torvik_Move(int32_t flag);
TORVIK_API int16_t TORVIK_CALL Torvik_Overwrite(int32_t mode);
TORVIK_API int16_t TORVIK_CALL Torvik_Recurse(int32_t flag);
TORVIK_API int16_t TORVIK_CALL Torvik_SaveAttributes(int32_t mask);
TORVIK_API int16_t TORVIK_CALL Torvik_SaveRelativeTo(const char *path);
TORVIK_API int16_t TORVIK_CALL Torvik_SaveStructure(int32_t level);
TORVIK_API int16_t TORVIK_CALL Torvik_SetArchiveDate(int32_t mode);
TORVIK_API int16_t TORVIK_CALL Torvik_SetCompressionLevel(int32_t level);
TORVIK_API int16_t TORVIK_CALL Torvik_SetTempDrive(const char *path);
/* Threads that compress new entries at once: 1 compresses on the caller's
 * thread only, 2..64 let count - 1 workers compress the next entries ahead
 * into memory, the caller's thread among them while it waits (the archive and
 * every message stay exactly as with 1); 0 restores the
 * default, the setting TORVIK_THREADS (1..64) when present, else the number of
 * processors. Other values are ignored. Returns the count in force; reset by
 * Torvik_Initialise to the default. Not written by Torvik_SaveConfiguration. */
TORVIK_API int16_t TORVIK_CALL Torvik_SetThreads(int32_t count);
TORVIK_API int16_t TORVIK_CALL Torvik_SFXAutoExecute(const char *command, const char *arguments);
TORVIK_API int16_t TORVIK_CALL Torvik_SFXAutoPasswordPrompt(int32_t flag);
TORVIK_API int16_t TORVIK_CALL Torvik_SFXExtractTo(const char *path);
TORVIK_API int16_t TORVIK_CALL Torvik_SFXRestoreStructure(int32_t flag);
TORVIK_API int16_t TORVIK_CALL Torvik_SFXStub(int32_t ignored);
TORVIK_API int16_t TORVIK_CALL Torvik_Span(int32_t flag);
TORVIK_API int16_t TORVIK_CALL Torvik_SpanCreateImages(int32_t flag);
TORVIK_API int16_t TORVIK_CALL Torvik_SpanSizes(uint32_t first_volume, uint32_t other_volumes);
TORVIK_API int16_t TORVIK_CALL Torvik_Store(const char *extensions);
TORVIK_API int16_t TORVIK_CALL Torvik_ToMemory(void *buffer, uint32_t size);
TORVIK_API int16_t TORVIK_CALL Torvik_Update(int32_t flag);
TORVIK_API int16_t TORVIK_CALL Torvik_UseLFN(int32_t flag);
TORVIK_API int16_t TORVIK_CALL Torvik_View(int32_t flag);

/* The overwrite dialog's procedure (dialog, message, two parameters) -> handled. */
TORVIK_API intptr_t TORVIK_CALL zip__DlgBoxProc(void *dialog, uint32_t message, uintptr_t wparam,
                                                intptr_t lparam);

#ifdef __cplusplus
}
#endif

#endif /* TORVIK32_H */
