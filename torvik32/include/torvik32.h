/* torvik32.h - the public C API of the compression library.
 *
 * Conventions: reset the option state with Torvik_Initialise, set options one
 * call each, install a callback, then call Torvik, and read Torvik_GetLastError
 * and Torvik_GetLastWarning afterwards. Integer arguments are int32_t of which
 * 16-bit options examine only the low 16 bits; flags are stored as 1 for any
 * non-zero argument and return what they stored. Setters never fail loudly: a
 * value outside its set is ignored and the value in force is returned; text
 * setters return 1 when a copy was stored and 0 otherwise. Texts are copied;
 * buffers are the caller's and are only referred to until the run ends.
 * Nothing is freed across this interface and no C++ exception leaves it.
 * Every run that gets past its first check ends by resetting the options (the
 * callback, window handles, temporary folder and KeepCompatible stay), so set
 * them again before each run. The named values below keep the numbers the
 * library has always used; torvik_common.h holds those shared with the
 * decompression library (message kinds, replies, overwrite modes, attributes).
 *
 * Threads: the options live in one process-wide record without a lock. Call
 * the library from one thread at a time, and run one Torvik at a time in the
 * process; calls from different threads one after another are fine. A run
 * calls the callback, and the library's dialogs, on the thread that called
 * Torvik; the threads a run compresses with (Torvik_SetThreads) never call
 * back. During a run (from a callback) call only Torvik_Abort,
 * Torvik_GetLastError, Torvik_GetLastWarning and Torvik_GetVersion, and never
 * Torvik itself. The decompression library keeps a record of its own.
 */
#ifndef TORVIK32_H
#define TORVIK32_H

#include <stdint.h>

#include "torvik_common.h"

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

/* The version Torvik_GetVersion reports: 0.71. */
#define TORVIK_VERSION_MAJOR 0
#define TORVIK_VERSION_MINOR 71

/* Error codes (Torvik_GetLastError and TORVIK_MSG_ERROR_REPORT; 0 = none).
 * Codes 4, 5, 14, 16 and 255 (TORVIK_ERROR_ABORTED, torvik_common.h) always
 * end the run; the run decides for the others. */
enum TorvikError {
  TORVIK_ERROR_CANNOT_CREATE = 1,        /* the archive, a volume or the temporary archive cannot be created */
  TORVIK_ERROR_BAD_ARCHIVE = 2,          /* not a valid archive, or reading it (or a file) failed */
  TORVIK_ERROR_OUT_OF_MEMORY = 4,
  TORVIK_ERROR_INTERNAL = 5,             /* the compressor failed, or no random bytes for encryption */
  TORVIK_ERROR_NOTHING_TO_DO = 12,       /* no file selected and no new comment; View matched nothing */
  TORVIK_ERROR_NO_ENTRIES = 13,          /* Delete, Freshen or View on no entries; or the archive is unreadable */
  TORVIK_ERROR_DISK_FULL = 14,           /* a write failed, or the memory output is too small */
  TORVIK_ERROR_READ_ONLY = 15,           /* the archive cannot be opened for update or replaced */
  TORVIK_ERROR_ILLEGAL_COMBINATION = 16, /* options that do not go together */
  TORVIK_ERROR_TOO_MANY_FILES = 17,      /* over 65,535 entries or disks, or a size or offset past 4 GiB */
  TORVIK_ERROR_TEMP_UNREADABLE = 18,     /* the finished temporary archive cannot be read back */
  TORVIK_ERROR_NOT_REMOVABLE = 27,       /* Span on a drive that is not removable (and no images) */
  TORVIK_ERROR_LEFT_AS_IS = 50           /* the new archive could not replace the old, which is kept */
};

/* Warning codes (Torvik_GetLastWarning and TORVIK_MSG_WARNING_REPORT); a
 * warning never ends the run. */
enum TorvikWarning {
  TORVIK_WARNING_CANNOT_OPEN = 2 /* a selected file could not be read and was left out */
};

/* Torvik_SetCompressionLevel. */
enum TorvikLevel {
  TORVIK_LEVEL_STORE = 0,   /* store every entry without compression */
  TORVIK_LEVEL_FAST = 1,    /* Deflate, least effort */
  TORVIK_LEVEL_NORMAL = 2,  /* the default */
  TORVIK_LEVEL_MAXIMUM = 3  /* most effort; also deflates the Torvik_Store extensions */
};

/* Torvik_IncludeArchive, Torvik_IncludeHidden, Torvik_IncludeReadOnly and
 * Torvik_IncludeSystem: how a file's attribute selects it. */
enum TorvikAttributeFilter {
  TORVIK_FILTER_EXCLUDE = 0,  /* leave out files that have it */
  TORVIK_FILTER_ANY = 1,      /* the attribute does not matter */
  TORVIK_FILTER_ONLY = 255    /* take only files that have it */
};

/* Torvik_SaveStructure: how much of a file's path its entry name keeps. */
enum TorvikStructure {
  TORVIK_STRUCTURE_NAME_ONLY = 0,  /* the file name alone */
  TORVIK_STRUCTURE_RELATIVE = 1,   /* the path below Torvik_SaveRelativeTo, or below the pattern's folder */
  TORVIK_STRUCTURE_FULL = 2        /* the whole path without the drive (the default) */
};

/* Torvik_SetArchiveDate: the time the archive file gets at the end of a run. */
enum TorvikArchiveDate {
  TORVIK_ARCHIVE_DATE_KEEP = 0,     /* the time it had before the run */
  TORVIK_ARCHIVE_DATE_WRITTEN = 1,  /* the time it was written (the default) */
  TORVIK_ARCHIVE_DATE_OLDEST = 2,   /* the oldest entry's time */
  TORVIK_ARCHIVE_DATE_NEWEST = 3    /* the newest entry's time */
};

/* Torvik_SetThreads. */
enum TorvikThreads {
  TORVIK_THREADS_DEFAULT = 0,  /* TORVIK_THREADS (1..64) when set, else one per processor */
  TORVIK_THREADS_MAX = 64
};

/* Torvik's result when neither an archive name nor a memory output is set. */
enum { TORVIK_RESULT_NO_ARCHIVE = -1 };

/* A message of `kind` (TorvikMessageKind) from `library`
 * (TORVIK_LIBRARY_COMPRESSION here), with the text after its six leading
 * characters. Return TORVIK_REPLY_CONTINUE, TORVIK_REPLY_ABORT, or for
 * TORVIK_MSG_OVERWRITE_PROMPT a TorvikOverwriteAnswer. */
typedef int16_t (TORVIK_CALL *TorvikCallback)(int32_t library, int32_t kind, const char *text);
/* The same with the caller's user value, passed back unchanged. */
typedef int16_t (TORVIK_CALL *TorvikCallbackEx)(int32_t library, int32_t kind, const char *text,
                                                intptr_t user_value);

/* Runs the job the options describe: adds, replaces, deletes or lists entries;
 * the archive is replaced by the new one only when the run completes. Returns
 * TORVIK_RESULT_NO_ARCHIVE (options kept) without an archive name and memory
 * output; otherwise the entries processed, or with memory output
 * (Torvik_ToMemory) the bytes written: a 14-byte header (flags low byte,
 * method low byte, CRC-32, compressed size, uncompressed size) and the entry's
 * data. A run with memory output selects one file or the memory input; more
 * is error 16. When the output buffer is too small the run ends with error 14
 * and the result is the capacity given, to be ignored. Success is
 * Torvik_GetLastError() == 0. Resets the options at its end. */
TORVIK_API int32_t TORVIK_CALL Torvik(void);
/* Resets the options, compresses `input_size` bytes at `input` (level 2, no
 * password) into a memory image in `output` and returns Torvik's result; 0
 * without running when a buffer is null or a size 0. */
TORVIK_API int32_t TORVIK_CALL Torvik_InMemory(const void *input, uint32_t input_size, void *output,
                                               uint32_t output_capacity);

/* Sets every option to its default (level 2, Overwrite ask, SaveStructure 2,
 * SaveAttributes 1, IncludeArchive and IncludeReadOnly 1, UseLFN 1, the rest
 * off or empty). Keeps the temporary folder, KeepCompatible, the window
 * handles, the last error, warning and result, and the callbacks (only the
 * first call after loading clears them). Call it first, and not during a run. */
TORVIK_API void TORVIK_CALL Torvik_Initialise(void);
/* Writes TORVIK_VERSION_MAJOR and TORVIK_VERSION_MINOR through the pointers
 * that are not null. Any time. */
TORVIK_API void TORVIK_CALL Torvik_GetVersion(int16_t *major, int16_t *minor);
/* The last error (TorvikError, TORVIK_ERROR_ABORTED) and warning (TorvikWarning)
 * of the last run, 0 when none; each run clears both when it starts and a later
 * code replaces an earlier one. Any time (during a run: the codes so far). */
TORVIK_API int16_t TORVIK_CALL Torvik_GetLastError(void);
TORVIK_API int16_t TORVIK_CALL Torvik_GetLastWarning(void);
/* Writes the options with a configuration key to the text file `path` as
 * "Torvik_Name=value" lines (the password key without its value); 1, or 0 when
 * the path is empty or the file cannot be written. Between runs. */
TORVIK_API int16_t TORVIK_CALL Torvik_SaveConfiguration(const char *path);

/* Installs the callback that receives every message, removing the other kind
 * of callback (null removes both); it stays across runs and resets. Returns 1.
 * Between runs. */
TORVIK_API int16_t TORVIK_CALL Torvik_InstallCallback(TorvikCallback callback);
TORVIK_API int16_t TORVIK_CALL Torvik_InstallCallbackEx(TorvikCallbackEx callback, intptr_t user_value);
/* The window that receives each message's whole text when no callback is
 * installed; never reset. Returns 1. Between runs. */
TORVIK_API int16_t TORVIK_CALL Torvik_SetWindowHandle(void *window);
/* The owner of the library's message boxes and dialog; never reset. Returns 1. */
TORVIK_API int16_t TORVIK_CALL Torvik_SetParentWindowHandle(void *window);
/* Sets (non-zero) or clears the abort flag; returns it. A run clears the flag
 * when it starts, so call it during a run (from the callback): the run ends at
 * its next message with TORVIK_ERROR_ABORTED, leaving the archive as it was. */
TORVIK_API int16_t TORVIK_CALL Torvik_Abort(int32_t flag);

/* Options. Each is set between runs and read by the next run. */

/* Does nothing; returns 0. */
TORVIK_API int16_t TORVIK_CALL Torvik_AppendTo(int32_t ignored);
/* The archive ("/" or "\" separators; a name whose last part has no "." gets
 * ".ZIP", or ".EXE" with BuildSFX; "-" goes with memory output). Clears the
 * memory output. 1, or 0 when the copy could not be made. */
TORVIK_API int16_t TORVIK_CALL Torvik_ArchiveName(const char *name);
/* Builds a self-extractor: the stub of libtorsfx32.so (beside this library)
 * before the entries, the Torvik_SFX* settings after the end record. The flag. */
TORVIK_API int16_t TORVIK_CALL Torvik_BuildSFX(int32_t flag);
/* TorvikAttribute bits to clear on the source files after a successful run;
 * accepts 0..39 and returns the mask in force (default 0). */
TORVIK_API int16_t TORVIK_CALL Torvik_ClearAttributes(int32_t mask);
/* The archive's new comment; null or empty removes a comment set before and
 * returns 0, else 1. */
TORVIK_API int16_t TORVIK_CALL Torvik_Comment(const char *comment);
/* Deletes the entries the include patterns select instead of adding files;
 * with level 0, Move or a password the run ends with error 16. The flag. */
TORVIK_API int16_t TORVIK_CALL Torvik_Delete(int32_t flag);
/* Removes the archive's comment. The flag. */
TORVIK_API int16_t TORVIK_CALL Torvik_DeleteComment(int32_t flag);
/* Shows the existing archive's comment in a message box when it is read. The flag. */
TORVIK_API int16_t TORVIK_CALL Torvik_DisplayComment(int32_t flag);
/* Password for traditional ZIP encryption of new entries; null or empty
 * clears it and returns 0, else 1. */
TORVIK_API int16_t TORVIK_CALL Torvik_Encrypt(const char *password);
/* "|"-separated wildcard patterns of files to leave out; null or empty clears
 * them and returns 0, else 1. Clears the memory input. */
TORVIK_API int16_t TORVIK_CALL Torvik_Exclude(const char *patterns);
/* A text file of exclude patterns, one a line: stored and 1 when the file
 * exists, else cleared and 0. */
TORVIK_API int16_t TORVIK_CALL Torvik_ExcludeListFile(const char *path);
/* Replaces only entries whose file is newer; adds no new ones. The flag. */
TORVIK_API int16_t TORVIK_CALL Torvik_Freshen(int32_t flag);
/* Compresses `size` bytes at `buffer` as the entry "-" instead of files; the
 * buffer must stay valid until the run ends. 1, or 0 (and no memory input)
 * when the buffer is null or the size 0. */
TORVIK_API int16_t TORVIK_CALL Torvik_FromMemory(const void *buffer, uint32_t size);
/* "|"-separated wildcard patterns of the files to add (or the entries to
 * delete or list); a leading "+" or "-" turns recursion on or off for one
 * pattern. Null or empty clears them and returns 0, else 1. Without any
 * pattern a run takes "*.*" when an option that selects files was set. Clears
 * the memory input. */
TORVIK_API int16_t TORVIK_CALL Torvik_Include(const char *patterns);
/* TorvikAttributeFilter for the archive attribute (default ANY); returns the
 * filter in force. */
TORVIK_API int16_t TORVIK_CALL Torvik_IncludeArchive(int32_t filter);
/* Stored and returned; no run reads it. */
TORVIK_API int16_t TORVIK_CALL Torvik_IncludeDirectoryEntries(int32_t flag);
/* Adds an entry ending in "/" for every folder scanned. The flag. */
TORVIK_API int16_t TORVIK_CALL Torvik_IncludeEmptyDirectoryEntries(int32_t flag);
/* Date filters, "YYYY-MM-DD" (any single separators; year 1900..2100): take
 * only files dated that day or later (Newer) or before that day (Older). 1,
 * or 0 with the filter unchanged when the text does not parse or a part is
 * out of range. */
TORVIK_API int16_t TORVIK_CALL Torvik_IncludeFilesNewer(const char *date);
TORVIK_API int16_t TORVIK_CALL Torvik_IncludeFilesOlder(const char *date);
/* TorvikAttributeFilter for the hidden attribute (default EXCLUDE). */
TORVIK_API int16_t TORVIK_CALL Torvik_IncludeHidden(int32_t filter);
/* A text file of include patterns, one a line: stored and 1 when the file
 * exists, else cleared and 0. Clears the memory input. */
TORVIK_API int16_t TORVIK_CALL Torvik_IncludeListFile(const char *path);
/* TorvikAttributeFilter for the read-only attribute (default ANY). */
TORVIK_API int16_t TORVIK_CALL Torvik_IncludeReadOnly(int32_t filter);
/* TorvikAttributeFilter for the system attribute (default EXCLUDE). */
TORVIK_API int16_t TORVIK_CALL Torvik_IncludeSystem(int32_t filter);
/* Stores 1 for 0 and 0 otherwise, and returns it: 1 labels spanned disks
 * "PKBACK# nnn", 0 "TVBACK# nnn". Not reset; 0 when the library is loaded. */
TORVIK_API int16_t TORVIK_CALL Torvik_KeepCompatible(int32_t flag);
/* After a successful run deletes the files stored, then their emptied
 * folders. The flag. */
TORVIK_API int16_t TORVIK_CALL Torvik_Move(int32_t flag);
/* TorvikOverwriteMode for a file whose entry is already in the archive
 * (default ASK); returns the mode in force. */
TORVIK_API int16_t TORVIK_CALL Torvik_Overwrite(int32_t mode);
/* Patterns recurse into subfolders unless marked otherwise. The flag. */
TORVIK_API int16_t TORVIK_CALL Torvik_Recurse(int32_t flag);
/* TorvikAttribute bits recorded in new entries; accepts 0..39 and returns the
 * mask in force (default 1, read-only). */
TORVIK_API int16_t TORVIK_CALL Torvik_SaveAttributes(int32_t mask);
/* The folder cut from entry names with TORVIK_STRUCTURE_RELATIVE; null or
 * empty clears it and returns 0, else 1. */
TORVIK_API int16_t TORVIK_CALL Torvik_SaveRelativeTo(const char *path);
/* TorvikStructure (default FULL); returns the value in force. NAME_ONLY also
 * switches off both directory-entry options. */
TORVIK_API int16_t TORVIK_CALL Torvik_SaveStructure(int32_t level);
/* TorvikArchiveDate (default WRITTEN); returns the value in force. */
TORVIK_API int16_t TORVIK_CALL Torvik_SetArchiveDate(int32_t mode);
/* TorvikLevel (default NORMAL); returns the level in force. */
TORVIK_API int16_t TORVIK_CALL Torvik_SetCompressionLevel(int32_t level);
/* The folder for the temporary archive (default: the system's temporary
 * folder); null or empty clears it and returns 0, else 1. Not reset. */
TORVIK_API int16_t TORVIK_CALL Torvik_SetTempDrive(const char *path);
/* Threads that compress new entries at once: 1 compresses on the caller's
 * thread only, 2..64 let count - 1 workers compress the next entries ahead
 * into memory, the caller's thread among them while it waits (the archive and
 * every message stay exactly as with 1); TORVIK_THREADS_DEFAULT restores the
 * default, the setting TORVIK_THREADS (1..64) when present, else the number of
 * processors. Other values are ignored. Returns the count in force; reset by
 * Torvik_Initialise to the default. Not written by Torvik_SaveConfiguration. */
TORVIK_API int16_t TORVIK_CALL Torvik_SetThreads(int32_t count);
/* Self-extractor settings (with BuildSFX): the command the extractor runs
 * afterwards, with its arguments; 1, or 0 when the copy could not be made.
 * Texts longer than 255 bytes end the run with error 16. */
TORVIK_API int16_t TORVIK_CALL Torvik_SFXAutoExecute(const char *command, const char *arguments);
/* The extractor asks for a password first. The flag. */
TORVIK_API int16_t TORVIK_CALL Torvik_SFXAutoPasswordPrompt(int32_t flag);
/* The extractor's default destination folder; 1, or 0 when the copy could not be made. */
TORVIK_API int16_t TORVIK_CALL Torvik_SFXExtractTo(const char *path);
/* The extractor restores the stored folders. The flag. */
TORVIK_API int16_t TORVIK_CALL Torvik_SFXRestoreStructure(int32_t flag);
/* Shows a "Not yet implemented" message box; returns 0. */
TORVIK_API int16_t TORVIK_CALL Torvik_SFXStub(int32_t ignored);
/* Writes a new archive across the disks of a removable drive (the archive
 * name starts with its letter and ":"); with Delete, Freshen, Update or View
 * the run ends with error 16. The flag. */
TORVIK_API int16_t TORVIK_CALL Torvik_Span(int32_t flag);
/* With Span, writes the volumes into numbered folders (001, 002, ...) of the
 * archive's folder instead of asking for disks; needs Torvik_SpanSizes. The flag. */
TORVIK_API int16_t TORVIK_CALL Torvik_SpanCreateImages(int32_t flag);
/* The byte capacity of the first and of every further volume image; 1. */
TORVIK_API int16_t TORVIK_CALL Torvik_SpanSizes(uint32_t first_volume, uint32_t other_volumes);
/* Extensions stored without compression, each between "|" ("|ZIP|ARC|",
 * case-sensitive); without it "|ARC|ARJ|LZH|Z|ZIP|ZOO|". Level 3 and memory
 * input compress every file. 1, or 0 when the copy could not be made. */
TORVIK_API int16_t TORVIK_CALL Torvik_Store(const char *extensions);
/* Writes the one selected entry as a memory image into `buffer` (`size` bytes)
 * instead of an archive (see Torvik). Sets the archive name to "-" first; 1,
 * or 0 (and no memory output) when the buffer is null or the size 0. */
TORVIK_API int16_t TORVIK_CALL Torvik_ToMemory(void *buffer, uint32_t size);
/* Adds new files and replaces entries whose file is newer. The flag. */
TORVIK_API int16_t TORVIK_CALL Torvik_Update(int32_t flag);
/* Keeps long names in entry names (names on this platform are always long).
 * The flag (default 1). */
TORVIK_API int16_t TORVIK_CALL Torvik_UseLFN(int32_t flag);
/* Lists the entries the include patterns select (TORVIK_MSG_ENTRY_LISTED)
 * instead of changing the archive. The flag. */
TORVIK_API int16_t TORVIK_CALL Torvik_View(int32_t flag);

/* The overwrite dialog's procedure (dialog, message, two parameters) ->
 * handled; the library's dialog service calls it during a run. */
TORVIK_API intptr_t TORVIK_CALL zip__DlgBoxProc(void *dialog, uint32_t message, uintptr_t wparam,
                                                intptr_t lparam);

#ifdef __cplusplus
}
#endif

#endif /* TORVIK32_H */
