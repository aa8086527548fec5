// The torvik command: sets the library's options from the command line and
// runs it once. Exit status 0 on success, the error code otherwise.
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/hidden_input.h"
#include "platform/paths.h"
#include "platform/terminal.h"
#include "torvik32.h"
#include "torvik_command_line.h"
#include "torvik_console.h"
#include "torvik_named_folders.h"

namespace {

std::string joined(const std::vector<std::string> &pieces) {
  std::string out;
  for (const auto &p : pieces) {
    if (!out.empty()) out += '|';
    out += p;
  }
  return out;
}

// The compression library spans only archives named by drive letter: a host
// path is given the letter of the drive (TORVIK_DRIVES) whose folder holds it.
std::string drive_letter_path(const std::string &name) {
  if (name.size() >= 2 && name[1] == ':') return name;
  return platform::to_library_path(name).value_or(name);
}

}  // namespace

int main(int argc, char **argv) {
  std::string error;
  auto line = torvik_cli::parse_command_line(argc, argv, error);
  if (!line) {
    std::fprintf(stderr, "torvik: %s\n%s", error.c_str(), torvik_cli::usage_text());
    return 2;
  }
  if (line->help) {
    std::fputs(torvik_cli::usage_text(), stdout);
    return 0;
  }
  torvik_cli::CommandLine &c = *line;

  // Most setters also mean "select files": with none of them and no pattern
  // a run takes "*.*". So they are used only when something is selected, and
  // a delete must name what it deletes.
  bool selecting = !c.patterns.empty() || !c.include_list.empty();
  if (c.delete_entries && !selecting) {
    std::fprintf(stderr, "torvik: --delete needs the names or patterns of the entries to delete\n");
    return 2;
  }
  bool select_options = selecting || c.view;

  std::optional<std::string> password = c.password;
  if (c.password_stdin) password = platform::read_hidden_line("Password: ");
  if ((c.password || c.password_stdin) && (!password || password->empty())) {
    // An empty password would write the entries unencrypted.
    std::fprintf(stderr, "torvik: no password given\n");
    return 2;
  }

  // Stored names are relative to the working folder, and a folder outside it
  // keeps its own name, unless the command line says how names are formed.
  const bool names_from_here = select_options && !c.structure && !c.view && !c.delete_entries;
  torvik_cli::NamedFolders named_folders;
  if (names_from_here && c.relative_to.empty()) named_folders.stage(c.folders, c.patterns, c.archive, c.exclusions);

  Torvik_Initialise();
  const bool error_at_terminal = platform::is_terminal(platform::StandardStream::error);
  torvik_cli::install_console(
      {c.quiet, error_at_terminal, platform::is_terminal(platform::StandardStream::input), &named_folders});
  // Spanned archives are named by drive letter; a host path gets its drive's.
  const bool spanning = c.span || c.span_images;
  Torvik_ArchiveName((spanning ? drive_letter_path(c.archive) : c.archive).c_str());
  if (!c.patterns.empty()) Torvik_Include(joined(c.patterns).c_str());
  if (!c.exclusions.empty()) Torvik_Exclude(joined(c.exclusions).c_str());
  if (!c.include_list.empty() && !Torvik_IncludeListFile(c.include_list.c_str())) {
    std::fprintf(stderr, "torvik: cannot find list file %s\n", c.include_list.c_str());
    return 13;
  }
  if (!c.exclude_list.empty() && !Torvik_ExcludeListFile(c.exclude_list.c_str())) {
    std::fprintf(stderr, "torvik: cannot find list file %s\n", c.exclude_list.c_str());
    return 13;
  }
  if (c.level && select_options) Torvik_SetCompressionLevel(*c.level);
  if (c.recurse && select_options) Torvik_Recurse(1);
  if (c.delete_entries) Torvik_Delete(1);
  if (c.freshen) Torvik_Freshen(1);
  if (c.update) Torvik_Update(1);
  if (c.move) Torvik_Move(1);
  if (c.view) Torvik_View(1);
  if (c.comment) Torvik_Comment(c.comment->c_str());
  if (c.delete_comment) Torvik_DeleteComment(1);
  if (!select_options) {
    // Nothing is selected: only the comment can change.
  } else if (c.structure) {
    Torvik_SaveStructure(*c.structure);
    if (!c.relative_to.empty()) Torvik_SaveRelativeTo(c.relative_to.c_str());
  } else if (names_from_here) {
    Torvik_SaveStructure(TORVIK_STRUCTURE_RELATIVE);
    std::error_code ec;
    std::string here = c.relative_to.empty() ? std::filesystem::current_path(ec).string() : c.relative_to;
    Torvik_SaveRelativeTo(here.c_str());
  }
  if (select_options) Torvik_Overwrite(c.overwrite);
  if (!c.newer.empty() && !Torvik_IncludeFilesNewer(c.newer.c_str())) {
    std::fprintf(stderr, "torvik: not a date: %s\n", c.newer.c_str());
    return 2;
  }
  if (!c.older.empty() && !Torvik_IncludeFilesOlder(c.older.c_str())) {
    std::fprintf(stderr, "torvik: not a date: %s\n", c.older.c_str());
    return 2;
  }
  // Every file is taken unless asked otherwise, as by other archivers.
  if (select_options) Torvik_IncludeHidden(c.hidden.value_or(TORVIK_FILTER_ANY));
  if (select_options) Torvik_IncludeSystem(c.system.value_or(TORVIK_FILTER_ANY));
  if (c.read_only && select_options) Torvik_IncludeReadOnly(*c.read_only);
  if (c.archive_bit && select_options) Torvik_IncludeArchive(*c.archive_bit);
  if (c.save_attributes) Torvik_SaveAttributes(*c.save_attributes);
  if (c.clear_attributes && select_options) Torvik_ClearAttributes(*c.clear_attributes);
  if (c.archive_date) Torvik_SetArchiveDate(*c.archive_date);
  if (c.store && select_options) Torvik_Store(c.store->c_str());
  if (c.empty_directories) Torvik_IncludeEmptyDirectoryEntries(1);
  if (!c.temp_directory.empty() && select_options) Torvik_SetTempDrive(c.temp_directory.c_str());
  if (c.sfx) {
    Torvik_BuildSFX(1);
    if (c.sfx_folder) Torvik_SFXExtractTo(c.sfx_folder->c_str());
    if (c.sfx_run) Torvik_SFXAutoExecute(c.sfx_run->c_str(), c.sfx_arguments.value_or("").c_str());
    Torvik_SFXRestoreStructure(c.sfx_structure);
    Torvik_SFXAutoPasswordPrompt(c.sfx_password);
  }
  if (spanning) Torvik_Span(1);
  if (c.span_images) {
    Torvik_SpanCreateImages(1);
    Torvik_SpanSizes(c.span_images->first, c.span_images->second);
  }
  if (password) Torvik_Encrypt(password->c_str());
  if (c.threads) Torvik_SetThreads(*c.threads);

  int32_t result = Torvik();
  if (c.view) torvik_cli::finish_listing();
  int16_t code = Torvik_GetLastError();
  if (code != 0) return code > 0 && code < 256 ? code : 1;
  if (!c.quiet && !c.view) {
    if (error_at_terminal) std::fprintf(stderr, "\r\033[K");
    std::printf("%d %s processed.\n", result, result == 1 ? "entry" : "entries");
  }
  return 0;
}
