// The decompression library's state record: its reset, the configuration text
// and the archive-name rule.
#include "untorvik_state.h"

#include <algorithm>
#include <cstdio>

#include "untorvik32.h"

// Function-local static, so the process has one record, built on the first call and shared by
// every caller.
UntorvikState &untorvik_state() {
  static UntorvikState state;
  return state;
}

void reset_options(UntorvikState &s) {
  s.archive_name.reset();
  s.password.reset();
  s.display_comment = false;
  s.exclude.clear();
  s.exclude_list_file.clear();
  s.extract_to.clear();
  s.freshen = false;
  s.include.clear();
  s.include_list_file.clear();
  s.overwrite = TORVIK_OVERWRITE_ASK;
  s.restore_attributes = TORVIK_ATTRIBUTE_ARCHIVE;
  s.restore_structure = false;
  s.test = false;
  s.update = false;
  s.view = false;
  s.printer.clear();
  // Only the references are dropped; the buffers stay the caller's and are not freed here.
  s.memory_source = nullptr;
  s.memory_source_size = 0;
  s.memory_target = nullptr;
  s.memory_target_capacity = 0;
  // Clearing abort means a stop request from an earlier run does not carry into the next one.
  s.abort = false;
}

std::string configuration_text(const UntorvikState &s) {
  auto flag = [](bool b) { return std::string(b ? "1" : "0"); };
  std::string out;
  out += "; Auto-Configuration file\n";
  // snprintf truncates rather than overflowing; the fixed text leaves room for both version
  // numbers.
  char line[64];
  std::snprintf(line, sizeof line, "; Created by UNTORVIK32.DLL v%i.%i\n", UNTORVIK_VERSION_MAJOR,
                UNTORVIK_VERSION_MINOR);
  out += line;
  out += "\n";
  // An unset name and an empty name write the same empty value.
  out += "Untorvik_ArchiveName=" + s.archive_name.value_or("") + "\n";
  // The key stays as a record that the option exists; its value is a secret.
  out += "Untorvik_Decrypt=\n";
  out += "Untorvik_DisplayComment=" + flag(s.display_comment) + "\n";
  out += "Untorvik_Exclude=" + s.exclude + "\n";
  out += "Untorvik_ExcludeListFile=" + s.exclude_list_file + "\n";
  out += "Untorvik_ExtractTo=" + s.extract_to + "\n";
  out += "Untorvik_Freshen=" + flag(s.freshen) + "\n";
  out += "Untorvik_Include=" + s.include + "\n";
  out += "Untorvik_IncludeListFile=" + s.include_list_file + "\n";
  out += "Untorvik_Overwrite=" + std::to_string(s.overwrite) + "\n";
  out += "Untorvik_RestoreAttributes=" + std::to_string(s.restore_attributes) + "\n";
  out += "Untorvik_RestoreStructure=" + flag(s.restore_structure) + "\n";
  out += "Untorvik_Test=" + flag(s.test) + "\n";
  out += "Untorvik_Update=" + flag(s.update) + "\n";
  // No "\n" after this last line.
  out += "Untorvik_View=" + flag(s.view);
  return out;
}

std::string normalise_archive_name(const std::string &path) {
  std::string name = path;
  // The separator is unified first, so "C:/data/pack" becomes "C:\data\pack".
  std::replace(name.begin(), name.end(), '/', '\\');
  auto slash = name.rfind('\\');
  // Only a bare name is exempt: "-x" stays as it is, but "dir\-x" becomes "dir\-x.ZIP".
  if (slash == std::string::npos && !name.empty() && name[0] == '-') return name;
  std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
  // Only the last part is checked: "a.b\pack" becomes "a.b\pack.ZIP", and an empty path becomes
  // ".ZIP".
  if (last.find('.') == std::string::npos) name += ".ZIP";
  return name;
}
