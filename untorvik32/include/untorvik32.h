/* untorvik32.h - the public C API of the decompression library.
 *
 * Conventions: reset with Untorvik_Initialise, set options one call each,
 * install a callback (or a window handle), call Untorvik, then read
 * Untorvik_GetLastError / Untorvik_GetLastWarning. Integer arguments are int32_t
 * of which 16-bit options examine only the low 16 bits; flags are stored as 1
 * for any non-zero argument and return what they stored. A value outside an
 * option's set is ignored and the value in force is returned. Texts are
 * copied; buffers are the caller's and are only referred to until the run
 * ends. Nothing is freed across this interface and no C++ exception leaves
 * it. Every run that gets past its first two checks ends by resetting the
 * options (callback, window handles and the last error and warning stay), so
 * set them again before each run. The named values below keep the numbers the
 * library has always used; torvik_common.h holds those shared with the
 * compression library (message kinds, replies, overwrite modes, attributes).
 *
 * Threads: the options live in one process-wide record without a lock. Call
 * the library from one thread at a time, and run one Untorvik at a time in the
 * process; calls from different threads one after another are fine. A run
 * calls the callback and shows its dialogs on the thread that called Untorvik,
 * and after every message lets that thread's pending window messages be
 * handled. During a run (from a callback, or a window procedure so run) call
 * only Untorvik_Abort, Untorvik_GetLastError, Untorvik_GetLastWarning and
 * Untorvik_GetVersion, and never Untorvik itself. The compression library
 * keeps a record of its own.
 */
#ifndef UNTORVIK32_H
#define UNTORVIK32_H

#include <stdint.h>

#include "torvik_common.h"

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

/* The version Untorvik_GetVersion reports: 0.71. */
#define UNTORVIK_VERSION_MAJOR 0
#define UNTORVIK_VERSION_MINOR 71

/* Error codes (Untorvik_GetLastError and TORVIK_MSG_ERROR_REPORT; 0 = none).
 * Errors 4, 50 and 255 end the run at once; after the others the run goes on
 * where it can. */
enum UntorvikError {
  UNTORVIK_ERROR_NO_END_RECORD = 2,         /* no end record; or a skip past the end of the archive */
  UNTORVIK_ERROR_NO_CENTRAL_DIRECTORY = 3,  /* no central directory where the end record says */
  UNTORVIK_ERROR_OUT_OF_MEMORY = 4,
  UNTORVIK_ERROR_ARCHIVE_MISSING = 9,       /* the archive does not exist, or is a folder */
  UNTORVIK_ERROR_CANNOT_OPEN = 10,          /* the archive cannot be opened for reading */
  UNTORVIK_ERROR_NOTHING_DONE = 11,         /* no entry processed (tested) and no other error */
  UNTORVIK_ERROR_WRITE_FAILED = 50,         /* writing extracted data failed */
  UNTORVIK_ERROR_SHORT_READ = 51,           /* a record, name or extra field ends early */
  UNTORVIK_ERROR_ZIP64_END_RECORD = 52,     /* the end record leaves its counts or offsets to a ZIP64
                                               end record that is missing, damaged, or points past itself */
  UNTORVIK_ERROR_ABORTED = TORVIK_ERROR_ABORTED
};

/* Warning codes (Untorvik_GetLastWarning and TORVIK_MSG_WARNING_REPORT); the
 * entry named in the report is left out, the run goes on. */
enum UntorvikWarning {
  UNTORVIK_WARNING_BAD_LEGACY_DATA = 1,  /* a shrunk or imploded entry cannot be decoded */
  UNTORVIK_WARNING_DATA_LEFT = 2,        /* an imploded entry did not use up its data */
  UNTORVIK_WARNING_CANNOT_CREATE = 9,    /* the output file, or the printer, cannot be opened */
  UNTORVIK_WARNING_INVALID_NAME = 10,    /* the name would leave the destination, or is too long */
  UNTORVIK_WARNING_UNKNOWN_METHOD = 11,  /* a method other than stored, shrunk, imploded, deflated */
  UNTORVIK_WARNING_NO_PASSWORD = 12,     /* encrypted, and no password set */
  UNTORVIK_WARNING_LOCAL_HEADER = 13,    /* no local header where the central one says */
  UNTORVIK_WARNING_WRONG_PASSWORD = 14,
  UNTORVIK_WARNING_BAD_CRC = 15,         /* the data does not match its CRC-32 */
  UNTORVIK_WARNING_INVALID_ENTRY = 19,   /* sizes that do not match, or data over another entry's */
  UNTORVIK_WARNING_BAD_DEFLATE = 21,     /* a deflated entry cannot be decoded */
  UNTORVIK_WARNING_LATER_VERSION = 24,   /* needs a version of 2.1 or later */
  UNTORVIK_WARNING_TEST_ERRORS = 26,     /* a test run recorded an error */
  UNTORVIK_WARNING_ENTRY_COUNT = 27,     /* the end record counts fewer entries than the central
                                            directory holds; every entry found is read (the detail
                                            gives both numbers) */
  UNTORVIK_WARNING_ZIP64_EXTRA = 28,     /* a size or offset left to the ZIP64 extra field is not in it */
  UNTORVIK_WARNING_SHORT_COMMENT = 100   /* the archive comment ends early */
};

/* Untorvik's results when it does not run. */
enum UntorvikResult {
  UNTORVIK_RESULT_NO_ARCHIVE = -1,        /* no archive name set */
  UNTORVIK_RESULT_NO_MESSAGE_BUFFER = -2  /* the message buffer could not be obtained */
};

/* A message of `kind` (TorvikMessageKind) from `library`
 * (TORVIK_LIBRARY_DECOMPRESSION here), with the text after its six leading
 * characters. Return TORVIK_REPLY_CONTINUE, TORVIK_REPLY_ABORT, or for
 * TORVIK_MSG_OVERWRITE_PROMPT a TorvikOverwriteAnswer. */
typedef int16_t (UNTORVIK_CALL *UntorvikCallback)(int32_t library, int32_t kind, const char *text);
/* The same with the caller's user value, passed back unchanged. */
typedef int16_t (UNTORVIK_CALL *UntorvikCallbackEx)(int32_t library, int32_t kind, const char *text,
                                                    intptr_t user_value);

/* Lists (View), tests (Test) or extracts the entries the patterns select, to
 * files, a printer or memory. Returns a UntorvikResult without running;
 * otherwise the bytes placed in the memory target when one is set, else the
 * entries listed, tested or extracted. Untorvik_GetLastError() and
 * Untorvik_GetLastWarning() tell what went wrong (both 0: nothing). Resets the
 * options at its end. */
UNTORVIK_API int32_t UNTORVIK_CALL Untorvik(void);
/* Resets the options and extracts the memory image of `source_size` bytes at
 * `source` (as Torvik_ToMemory writes it) into `target`; Untorvik's result, or
 * 0 without running when a buffer is null or a size 0. */
UNTORVIK_API int32_t UNTORVIK_CALL Untorvik_InMemory(const void *source, uint32_t source_size, void *target,
                                                     uint32_t target_capacity);

/* Sets every option to its default (Overwrite ask, RestoreAttributes 32, the
 * rest off or empty). Keeps the callbacks, window handles and the last error
 * and warning. Call it first, and not during a run. */
UNTORVIK_API void UNTORVIK_CALL Untorvik_Initialise(void);
/* Writes UNTORVIK_VERSION_MAJOR and UNTORVIK_VERSION_MINOR through the pointers
 * that are not null. Any time. */
UNTORVIK_API void UNTORVIK_CALL Untorvik_GetVersion(int16_t *major, int16_t *minor);
/* The last error (UntorvikError) and warning (UntorvikWarning) of the last
 * run, 0 when none; each run clears both when it starts and a later code
 * replaces an earlier one. Any time (during a run: the codes so far). */
UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_GetLastError(void);
UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_GetLastWarning(void);
/* Writes the options to the text file `path` as "Untorvik_Name=value" lines
 * (the password key without its value); 1, or 0 when the path is empty or
 * the file cannot be written. Between runs. */
UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_SaveConfiguration(const char *path);

/* Installs the callback that receives every message, removing the other kind
 * of callback (null removes both); it stays across runs and resets. Returns 1.
 * Between runs. */
UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_InstallCallback(UntorvikCallback callback);
UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_InstallCallbackEx(UntorvikCallbackEx callback, intptr_t user_value);
/* The window that receives each message's whole text when no callback is
 * installed; never reset. Returns 1. Between runs. */
UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_SetWindowHandle(void *window);
/* The owner of the library's message boxes and dialog; never reset. Returns 1. */
UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_SetParentWindowHandle(void *window);
/* Sets (non-zero) or clears the abort flag; returns it. A run clears the flag
 * when it starts, so call it during a run (from the callback or a window
 * procedure): the run ends at its next message with UNTORVIK_ERROR_ABORTED,
 * and a partly written file is deleted. */
UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_Abort(int32_t flag);

/* Options. Each is set between runs and read by the next run. */

/* The archive ("/" or "\" separators; a name whose last part has no "." gets
 * ".ZIP", except a bare name starting with "-"). Forgets a memory source.
 * 1, or 0 when the path is null or empty (the name in force is kept) or the
 * copy could not be made. */
UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_ArchiveName(const char *path);
/* The password of encrypted entries (an empty text is a password too); 1, or
 * 0 when the copy could not be made. */
UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_Decrypt(const char *password);
/* Shows the archive's comment in a message box when it is read. The flag. */
UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_DisplayComment(int32_t flag);
/* "|"-separated wildcard patterns of entries to leave out; 1, or 0 when the
 * copy could not be made. */
UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_Exclude(const char *patterns);
/* A text file of exclude patterns, one a line: stored and 1 when the file
 * exists, else 0 with the file in force kept. */
UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_ExcludeListFile(const char *path);
/* The destination folder (default: the working folder); null or empty clears
 * it. Returns 1, or 0 when the copy could not be made. */
UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_ExtractTo(const char *folder);
/* An existing file is replaced only by a newer entry; no prompt. The flag. */
UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_Freshen(int32_t flag);
/* Reads the memory image of `size` bytes at `buffer` (as Torvik_ToMemory
 * writes it) instead of an archive, and sets the archive name to "-"; the
 * buffer must stay valid until the run ends. 1, or 0 when the buffer is null
 * or the size 0. */
UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_FromMemory(const void *buffer, uint32_t size);
/* "|"-separated wildcard patterns of entries to take (default "*.*"); 1, or 0
 * when the copy could not be made. */
UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_Include(const char *patterns);
/* A text file of include patterns, one a line: stored and 1 when the file
 * exists, else 0 with the file in force kept. */
UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_IncludeListFile(const char *path);
/* TorvikOverwriteMode for an existing file (default ASK); returns the mode in force. */
UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_Overwrite(int32_t mode);
/* TorvikAttribute bits restored on extracted files; accepts 0..39 and returns
 * the mask in force (default TORVIK_ATTRIBUTE_ARCHIVE). */
UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_RestoreAttributes(int32_t mask);
/* Recreates the stored folders and matches patterns against whole stored
 * paths; otherwise every file goes straight into the destination. The flag. */
UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_RestoreStructure(int32_t flag);
/* Tests the entries (decodes and checks them) instead of extracting. The flag. */
UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_Test(int32_t flag);
/* Extracted data goes into `buffer` (`capacity` bytes) instead of files; 1, or
 * 0 when the buffer is null or the capacity 0. */
UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_ToMemory(void *buffer, uint32_t capacity);
/* Extracted data goes to the device or file `name`, opened for writing in
 * text mode; 1, or 0 when the name is null or empty. */
UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_ToPrinter(const char *name);
/* Same as Untorvik_Freshen. The flag. */
UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_Update(int32_t flag);
/* Lists the entries the patterns select (TORVIK_MSG_ENTRY_LISTED) instead of
 * extracting them. The flag. */
UNTORVIK_API int16_t UNTORVIK_CALL Untorvik_View(int32_t flag);

/* The overwrite dialog's procedure (dialog, message, two parameters) ->
 * handled; the library's dialog service calls it during a run. */
UNTORVIK_API intptr_t UNTORVIK_CALL UnzipDlgBoxProc(void *dialog, uint32_t message, uintptr_t wparam,
                                                    intptr_t lparam);

#ifdef __cplusplus
}
#endif

#endif /* UNTORVIK32_H */
