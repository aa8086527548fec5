/* torvik_common.h - the values both libraries' C APIs share: the callback
 * messages (library identifiers, message kinds, replies, overwrite answers),
 * the overwrite modes, the file attribute bits of the attribute masks and the
 * method codes of listings. torvik32.h and untorvik32.h include it; a program
 * need not include it itself. Valid C and C++; the values are those the
 * libraries have always used, so they may also be written as numbers.
 */
#ifndef TORVIK_COMMON_H
#define TORVIK_COMMON_H

/* The first argument of a callback: the library that sends the message. One
 * callback may serve both libraries. */
enum TorvikLibrary {
  TORVIK_LIBRARY_COMPRESSION = 0,   /* torvik32 */
  TORVIK_LIBRARY_DECOMPRESSION = 1  /* untorvik32 */
};

/* The second argument of a callback: what the message reports. Its text is a
 * list of fields, each closed by "|" unless noted; the fields are listed after
 * the kind, with the library that sends it (C compression, D decompression).
 * Names in texts use "\" as the separator. The text lives in the library's
 * buffer: copy what you keep before the callback returns. */
enum TorvikMessageKind {
  /* C: the file-name part of the include pattern, the folder being scanned
   * (ending in "\"); before the folder's files are examined. */
  TORVIK_MSG_DIRECTORY_SCAN = 10,
  /* C, D: archive, comment length, then the comment's bytes (no "|" after them). */
  TORVIK_MSG_ARCHIVE_COMMENT = 11,
  /* C: archive, entry, file size, bytes read, percent read, entries in this run,
   * entries finished before this one, bytes of all files, bytes of all files read. */
  TORVIK_MSG_ENTRY_PROGRESS = 12,
  /* C: as TORVIK_MSG_ENTRY_PROGRESS with the compressed size and the compressed
   * size as a percentage of the file's size in place of the bytes and percent
   * read, and the entries finished counting this one. */
  TORVIK_MSG_ENTRY_DONE = 13,
  /* D: archive, output path (or entry name), size, bytes out so far, percent,
   * selected entries, this entry's index from 0, compressed bytes of the
   * selected entries, entry-data bytes read in this run. */
  TORVIK_MSG_EXTRACT_PROGRESS = 14,
  /* D: as TORVIK_MSG_EXTRACT_PROGRESS for an entry extracted in full and
   * checked: all bytes out, 100 percent, index from 1. */
  TORVIK_MSG_ENTRY_EXTRACTED = 15,
  /* D: as TORVIK_MSG_EXTRACT_PROGRESS and TORVIK_MSG_ENTRY_EXTRACTED, when testing. */
  TORVIK_MSG_TEST_PROGRESS = 16,
  TORVIK_MSG_ENTRY_TESTED = 17,
  /* C: the entry; before and after it is removed from the archive. */
  TORVIK_MSG_ENTRY_DELETING = 18,
  TORVIK_MSG_ENTRY_DELETED = 19,
  /* C, D: archive, disk number. C: the disk just filled (from 1), to be labelled
   * with it; D: the disk wanted (from 1; 0 for the last disk). */
  TORVIK_MSG_DISK_CHANGE = 20,
  /* C, D: one listed entry: archive, folder, name, size, compressed size, ratio,
   * date, time, external attributes, method (TorvikListedMethod), encrypted 1/0,
   * CRC-32 in hexadecimal, binary 1/0, version made by, version needed
   * ("|" after it from C only); from D also the first extra block's identifier,
   * data size and data. */
  TORVIK_MSG_ENTRY_LISTED = 21,
  /* C, D: archive, detail (a name, or empty), error code; the code is also
   * the library's last error. Replies to it are ignored, TORVIK_REPLY_ABORT too. */
  TORVIK_MSG_ERROR_REPORT = 22,
  /* C, D: archive, detail, warning code; also the library's last warning. */
  TORVIK_MSG_WARNING_REPORT = 23,
  /* C, D: archive, name, existing size, existing date, name, new size, new date;
   * the reply is a TorvikOverwriteAnswer. Sent only in TORVIK_OVERWRITE_ASK mode. */
  TORVIK_MSG_OVERWRITE_PROMPT = 24,
  /* C: archive; before and after the finished archive replaces the old one. */
  TORVIK_MSG_ARCHIVE_REPLACING = 25,
  TORVIK_MSG_ARCHIVE_REPLACED = 26
};

/* What a callback returns. Any reply other than TORVIK_REPLY_ABORT lets the
 * run go on; only TORVIK_MSG_OVERWRITE_PROMPT reads the value. */
enum TorvikReply {
  TORVIK_REPLY_CONTINUE = 0,
  /* Ends the run with TORVIK_ERROR_ABORTED (to any kind but the error report). */
  TORVIK_REPLY_ABORT = 255
};

/* Replies to TORVIK_MSG_OVERWRITE_PROMPT. */
enum TorvikOverwriteAnswer {
  TORVIK_ANSWER_REPLACE = 0,      /* replace this one */
  TORVIK_ANSWER_REPLACE_ALL = 1,  /* replace this and every later one without asking */
  TORVIK_ANSWER_KEEP = 2,         /* keep the existing one */
  TORVIK_ANSWER_KEEP_ALL = 3      /* keep this and every later existing one without asking */
};

/* Torvik_Overwrite and Untorvik_Overwrite: what happens to an existing entry
 * (compression) or file (decompression) of the same name. */
enum TorvikOverwriteMode {
  TORVIK_OVERWRITE_ASK = 10,     /* TORVIK_MSG_OVERWRITE_PROMPT, or the library's dialog */
  TORVIK_OVERWRITE_ALWAYS = 11,
  TORVIK_OVERWRITE_NEVER = 12
};

/* The error code, in both libraries, of a run ended by TORVIK_REPLY_ABORT, by
 * the abort flag (Torvik_Abort, Untorvik_Abort) or by a cancelled disk prompt. */
enum { TORVIK_ERROR_ABORTED = 255 };

/* File attribute bits (DOS attributes), as in the attribute masks
 * (Torvik_ClearAttributes, Torvik_SaveAttributes, Untorvik_RestoreAttributes,
 * which accept 0..39) and in the external attributes of listed entries. */
enum TorvikAttribute {
  TORVIK_ATTRIBUTE_READ_ONLY = 0x01,
  TORVIK_ATTRIBUTE_HIDDEN = 0x02,
  TORVIK_ATTRIBUTE_SYSTEM = 0x04,
  TORVIK_ATTRIBUTE_DIRECTORY = 0x10, /* listings only */
  TORVIK_ATTRIBUTE_ARCHIVE = 0x20
};

/* The method field of TORVIK_MSG_ENTRY_LISTED: 10 times the method for
 * methods 1 to 7 (10 shrunk, 20 to 50 reduced, 60 imploded), and: */
enum TorvikListedMethod {
  TORVIK_LISTED_STORED = 0,
  TORVIK_LISTED_SHRUNK = 10,
  TORVIK_LISTED_IMPLODED = 60,
  /* Deflated: 80 plus the entry's two deflate option bits. */
  TORVIK_LISTED_DEFLATED_NORMAL = 80,
  TORVIK_LISTED_DEFLATED_MAXIMUM = 81,
  TORVIK_LISTED_DEFLATED_FAST = 82,
  TORVIK_LISTED_DEFLATED_SUPERFAST = 83,
  /* Any method from 9 on. */
  TORVIK_LISTED_UNKNOWN = 255
};

#endif /* TORVIK_COMMON_H */
