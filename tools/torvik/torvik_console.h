// What the torvik command shows while a run goes on: a progress line fed by
// EntryProgress and EntryDone on a terminal, the listing of a View run,
// errors and warnings with their table texts, the overwrite question and the
// request for the next disk of a spanned archive.
#pragma once

#include <cstdint>

namespace torvik_cli {

class NamedFolders;

struct ConsoleSettings {
  bool quiet = false;
  bool progress = false;  // standard error is a terminal
  bool ask = false;       // standard input is a terminal: overwrite questions are asked
  const NamedFolders *folders = nullptr;  // staged folders, shown as typed
};

// Installs the console's callback for the next run.
void install_console(const ConsoleSettings &settings);

// Prints the closing line of a View run (entry count and totals).
void finish_listing();

}  // namespace torvik_cli
