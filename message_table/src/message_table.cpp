// The message table compiled in: one sentence per library error and warning
// identifier, with the texts exactly as the application has always shown them.
#include "message_table/message_table.h"

#include <array>
#include <utility>

namespace message_table {

namespace {

// Rows are searched in order and the first match wins; with message_identifier's sums, identifiers
// below 1000 are compression errors, 1000 to 1999 compression warnings, 2000 to 2999 decompression
// errors and 3000 up decompression warnings. The array's size of 50 is the exact row count, so
// adding a row means raising it.
constexpr std::array<std::pair<int, const char *>, 50> table{{
    {1, "Cannot create ZIP file"},
    {2, "ZIP file is corrupted, or not a ZIP file"},
    {4, "Out of memory"},
    {5, "Internal Error - Please contact Ostrelle"},
    {12, "No files found, nothing to do!"},
    {13, "Cannot locate list file/ZIP archive or it is empty"},
    {14, "The disk is full!"},
    {15, "ZIP file is read-only, couldn't gain access"},
    {16, "Illegal combination of function calls"},
    {17, "Too many files!"},
    {18, "Couldn't open file, it is opened already"},
    {27, "Non-removable drive specified for disk-spanning"},
    {50, "ZIP file left as-is"},
    {255, "User aborted processing"},
    {1002, "Cannot open specified file for compressing"},
    {1003, "Cannot open specified file - User dosen't have correct permissions"},
    {1050, "File left as specified - would be truncated if FIXED"},
    {2001, "ZIP file is corrupt, or not a ZIP file"},
    {2002, "ZIP file is corrupt, or not a ZIP file"},
    {2003, "ZIP file is corrupt, or not a ZIP file"},
    {2004, "Out Of memory"},
    {2009, "Cannot locate ZIP file / list file or it is empty"},
    {2010, "Cannot open ZIP file"},
    {2011, "No files found, nothing to do!"},
    {2050, "The disk is full!"},
    {2051, "Unexpected end-of-file"},
    {2052, "ZIP file's ZIP64 end record is missing or damaged"},
    {2101, "File is multi-disk archive (not supported)"},
    {2255, "User aborted processing"},
    {3001, "File has a bad table and cannot be extracted"},
    {3003, "File has a bad table and cannot be extracted"},
    {3004, "ZIP file contains errors. Use PKZIPFIX found in the 'PkZip' package by PkWare"},
    {3005, "Out of memory"},
    {3008, "Cannot open ZIP file"},
    {3009, "Cannot create file being extracted"},
    {3010, "Invalid filename"},
    {3011, "Unknown compression method"},
    {3012, "File is encryped (no password given)"},
    {3013, "ZIP file has inconsistent local header"},
    {3014, "File is encryped (WRONG PASSWORD!)"},
    {3015, "File has incorrect / invalid CRC value"},
    {3019, "File is invalid and cannot be extracted"},
    {3021, "File has a bad table and cannot be extracted"},
    {3023, "File has a bad table and cannot be extracted"},
    {3024, "A later version of the extracting software is required"},
    {3025, "File has a comment that is too big - Comment truncated"},
    {3026, "The ZIP file has at least 1 error"},
    {3027, "ZIP file counts fewer entries than its central directory holds; all of them were read"},
    {3028, "File's ZIP64 extra field lacks its sizes or offset and it cannot be extracted"},
    // Identifier 0 is the table's resource notice; no code maps to it, so it
    // carries no message.
    {0, ""},
}};

}  // namespace

// Codes are expected below 1000 so the ranges do not overlap. Example: decompression (1) warning
// 15 gives 15 + 2000 + 1000 = 3015, the CRC row; compression error 14 stays 14.
int message_identifier(int library, bool warning, int code) {
  return code + 2000 * library + (warning ? 1000 : 0);
}

std::string MessageText(int identifier) {
  // A linear scan over the 50 rows; every identifier appears at most once, so order only matters
  // if a duplicate is added.
  for (const auto &[id, text] : table)
    if (id == identifier) return text;
  // An empty string means no row, which callers cannot tell apart from identifier 0's empty row.
  return {};
}

std::string explain_code(int library, bool warning, int code) {
  // Works out the identifier itself, so callers pass the library, kind and code rather than the
  // sum.
  std::string text = MessageText(message_identifier(library, warning, code));
  // An empty text covers both an unknown identifier and the empty row of identifier 0, so
  // explain_code(0, false, 0) also yields missing_message_text.
  return text.empty() ? missing_message_text : text;
}

}  // namespace message_table
