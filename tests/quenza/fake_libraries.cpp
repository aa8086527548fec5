// A recording stand-in for both libraries, loaded by Quenza's tests in place
// of libtorvik32.so and libuntorvik32.so: it logs every call the application
// makes and sends scripted callback messages from its runs.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "torvik32.h"
#include "untorvik32.h"

// extern "C" keeps the control functions' names unmangled, and default visibility exports them
// even from a library built with hidden symbols.
#define FAKE_API extern "C" __attribute__((visibility("default")))

namespace {

// One scripted callback message: its kind number and the text passed with it.
struct Message {
  int kind;
  std::string text;
};

// State shared by every entry point for the life of the loaded library; the log grows until
// Fake_Reset or Fake_ClearLog.
std::string call_log;
TorvikCallback torvik_callback = nullptr;
UntorvikCallback untorvik_callback = nullptr;
// Messages sent by a run: [library][view mode].
std::vector<Message> scripts[2][2];
// Set by Untorvik_View and cleared by Untorvik_Initialise; it chooses which script Untorvik sends
// and how its call is logged.
bool untorvik_view = false;
// Set by Torvik_IncludeListFile and cleared by Torvik_Initialise, so a run only reads the list
// file named since the last reset.
std::string torvik_list_file;

void log_call(const std::string &call) { call_log += call + "\n"; }

// A null argument is logged as "(null)" rather than read.
std::string text_of(const char *text) { return text != nullptr ? text : "(null)"; }

// Sends one script's messages in order; library 0 goes to the compression callback, 1 to the
// extraction one. The reply stays 0 when no callback is installed, and every reply is logged as
// "reply kind=value".
void send_script(int library, bool view) {
  for (const Message &message : scripts[library][view ? 1 : 0]) {
    int16_t reply = 0;
    if (library == 0 && torvik_callback != nullptr) reply = torvik_callback(0, message.kind, message.text.c_str());
    if (library == 1 && untorvik_callback != nullptr)
      reply = untorvik_callback(1, message.kind, message.text.c_str());
    log_call("reply " + std::to_string(message.kind) + "=" + std::to_string(reply));
  }
}

}  // namespace

// Test controls: the log of calls, a reset, and the messages of the runs
// ("kind|text" per line) of one library in view or other mode.
FAKE_API const char *Fake_Log() { return call_log.c_str(); }
// Clears the log, all four scripts, both callbacks and the per-run state.
FAKE_API void Fake_Reset() {
  call_log.clear();
  for (auto &library : scripts)
    for (auto &script : library) script.clear();
  torvik_callback = nullptr;
  untorvik_callback = nullptr;
  untorvik_view = false;
  torvik_list_file.clear();
}
FAKE_API void Fake_ClearLog() { call_log.clear(); }
// Each line is "kind|text"; lines without a bar are skipped, and everything after the first bar is
// kept as the text, so "24|a|b|" gives kind 24 and text "a|b|".
FAKE_API void Fake_SetMessages(int library, int view, const char *lines) {
  auto &script = scripts[library][view];
  script.clear();
  std::istringstream input(lines);
  std::string line;
  while (std::getline(input, line)) {
    size_t bar = line.find('|');
    if (bar == std::string::npos) continue;
    script.push_back({std::stoi(line.substr(0, bar)), line.substr(bar + 1)});
  }
}

// Clearing the remembered list file keeps a later run without a list file from reading an old one.
void Torvik_Initialise() {
  log_call("Torvik_Initialise()");
  torvik_list_file.clear();
}
int16_t Torvik_SetParentWindowHandle(void *window) {
  log_call(std::string("Torvik_SetParentWindowHandle(") + (window != nullptr ? "window" : "null") + ")");
  return 1;
}
int16_t Torvik_InstallCallback(TorvikCallback callback) {
  log_call("Torvik_InstallCallback()");
  torvik_callback = callback;
  return 1;
}
int16_t Torvik_Span(int32_t flag) {
  log_call("Torvik_Span(" + std::to_string(flag) + ")");
  return flag != 0;
}
int16_t Torvik_ArchiveName(const char *name) {
  log_call("Torvik_ArchiveName(" + text_of(name) + ")");
  return 1;
}
int16_t Torvik_SetCompressionLevel(int32_t level) {
  log_call("Torvik_SetCompressionLevel(" + std::to_string(level) + ")");
  // Returns the level it was given.
  return static_cast<int16_t>(level);
}
int16_t Torvik_Recurse(int32_t flag) {
  log_call("Torvik_Recurse(" + std::to_string(flag) + ")");
  return flag != 0;
}
int16_t Torvik_IncludeListFile(const char *path) {
  log_call("Torvik_IncludeListFile(" + text_of(path) + ")");
  torvik_list_file = text_of(path);
  return 1;
}
int16_t Torvik_Include(const char *patterns) {
  log_call("Torvik_Include(" + text_of(patterns) + ")");
  return 1;
}
int16_t Torvik_Delete(int32_t flag) {
  log_call("Torvik_Delete(" + std::to_string(flag) + ")");
  return flag != 0;
}
// The list file is read in binary so CR and LF reach the log unchanged, shown as <CR> and <LF>.
// Its permission bits are logged in octal: mode 0600 gives "list-mode=600".
int32_t Torvik() {
  log_call("Torvik()");
  // The list file exists only during the run: its lines go to the log here.
  if (!torvik_list_file.empty()) {
    std::ifstream list(torvik_list_file, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(list)), std::istreambuf_iterator<char>());
    std::string shown;
    for (char c : content) shown += c == '\r' ? std::string("<CR>") : c == '\n' ? std::string("<LF>") : std::string(1, c);
    log_call("list[" + shown + "]");
    struct stat info {};
    if (stat(torvik_list_file.c_str(), &info) == 0) {
      char mode[8];
      std::snprintf(mode, sizeof mode, "%03o", static_cast<unsigned>(info.st_mode & 0777));
      log_call(std::string("list-mode=") + mode);
    }
  }
  send_script(0, false);
  return 0;
}

// Reset leaves extraction mode, not view mode, as the default.
void Untorvik_Initialise() {
  log_call("Untorvik_Initialise()");
  untorvik_view = false;
}
int16_t Untorvik_SetParentWindowHandle(void *window) {
  log_call(std::string("Untorvik_SetParentWindowHandle(") + (window != nullptr ? "window" : "null") + ")");
  return 1;
}
int16_t Untorvik_InstallCallback(UntorvikCallback callback) {
  log_call("Untorvik_InstallCallback()");
  untorvik_callback = callback;
  return 1;
}
int16_t Untorvik_RestoreStructure(int32_t flag) {
  log_call("Untorvik_RestoreStructure(" + std::to_string(flag) + ")");
  return flag != 0;
}
int16_t Untorvik_Overwrite(int32_t mode) {
  log_call("Untorvik_Overwrite(" + std::to_string(mode) + ")");
  return static_cast<int16_t>(mode);
}
int16_t Untorvik_ArchiveName(const char *path) {
  log_call("Untorvik_ArchiveName(" + text_of(path) + ")");
  return 1;
}
int16_t Untorvik_View(int32_t flag) {
  log_call("Untorvik_View(" + std::to_string(flag) + ")");
  untorvik_view = flag != 0;
  return untorvik_view;
}
int16_t Untorvik_ExtractTo(const char *folder) {
  log_call("Untorvik_ExtractTo(" + text_of(folder) + ")");
  return 1;
}
int16_t Untorvik_Include(const char *patterns) {
  log_call("Untorvik_Include(" + text_of(patterns) + ")");
  return 1;
}
// The logged call and the script sent both follow the view flag at the time of the run.
int32_t Untorvik() {
  log_call(untorvik_view ? "Untorvik(view)" : "Untorvik()");
  send_script(1, untorvik_view);
  return 0;
}
