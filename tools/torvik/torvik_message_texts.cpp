// The message table rows of the compression library: errors by code,
// warnings by code plus 1000.
#include "torvik_message_texts.h"

#include <map>

namespace torvik_cli {

std::string explain_code(int code, bool warning) {
  static const std::map<int, const char *> table = {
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
  };
  auto it = table.find(code + (warning ? 1000 : 0));
  if (it != table.end()) return it->second;
  return warning ? "Unknown warning" : "Unknown error";
}

}  // namespace torvik_cli
