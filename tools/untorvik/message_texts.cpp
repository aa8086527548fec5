// The message table rows of the decompression library: identifier 2000 + code
// for errors, 3000 + code for warnings.
#include "message_texts.h"

#include <map>

namespace untorvik_cli {

std::string explain_code(int code, bool warning) {
  static const std::map<int, const char *> table = {
      {2001, "ZIP file is corrupt, or not a ZIP file"},
      {2002, "ZIP file is corrupt, or not a ZIP file"},
      {2003, "ZIP file is corrupt, or not a ZIP file"},
      {2004, "Out Of memory"},
      {2009, "Cannot locate ZIP file / list file or it is empty"},
      {2010, "Cannot open ZIP file"},
      {2011, "No files found, nothing to do!"},
      {2050, "The disk is full!"},
      {2051, "Unexpected end-of-file"},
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
  };
  auto row = table.find(code + (warning ? 3000 : 2000));
  if (row != table.end()) return row->second;
  return warning ? "Unexplained warning" : "Unexplained error";
}

}  // namespace untorvik_cli
