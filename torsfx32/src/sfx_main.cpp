// The self-extractor: a program with a ZIP archive appended to it. It reads
// the settings block at the end of its own file, says what it holds and where
// it will put it, asks, extracts with the decompression library linked in,
// and may then run the program the archive names, with consent and no shell.
#include <cstdio>
#include <string>

#include "common/sfx_settings.h"
#include "platform/hidden_input.h"
#include "platform/paths.h"
#include "platform/programs.h"
#include "sfx_console.h"
#include "sfx_host.h"
#include "sfx_options.h"
#include "sfx_plan.h"
#include "untorvik32.h"

namespace {

using namespace torsfx32;

constexpr int status_declined = 255;
constexpr int status_bad_command_line = 1;
constexpr int status_program_not_started = 127;

// One decompression run over the archive; the options not given stay at the
// library's defaults.
struct RunRequest {
  bool view = false;
  bool test = false;
  std::string folder;
  bool restore_structure = false;
  bool overwrite = false;
  std::string password;
  bool with_password = false;
};

int run_library(const std::string &archive, const RunRequest &request, SfxConsole &console) {
  Untorvik_Initialise();
  Untorvik_InstallCallbackEx(&SfxConsole::callback, reinterpret_cast<intptr_t>(&console));
  Untorvik_ArchiveName(archive.c_str());
  Untorvik_View(request.view);
  Untorvik_Test(request.test);
  if (!request.folder.empty()) Untorvik_ExtractTo(request.folder.c_str());
  Untorvik_RestoreStructure(request.restore_structure);
  Untorvik_Overwrite(request.overwrite ? TORVIK_OVERWRITE_ALWAYS : TORVIK_OVERWRITE_ASK);
  if (request.with_password) Untorvik_Decrypt(request.password.c_str());
  Untorvik();
  console.finish();
  return exit_status(Untorvik_GetLastError(), Untorvik_GetLastWarning());
}

std::string program_name(const char *argv0) {
  std::string name = argv0 && *argv0 ? argv0 : "sfx";
  std::size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

std::string entries_text(unsigned long count) {
  return std::to_string(count) + (count == 1 ? " entry" : " entries");
}

// After a clean extraction: shows the archive's program and runs it when the
// user agrees, or when --run said so; never without either.
int offer_program(const std::string &auto_execute, const std::string &folder, const SfxOptions &options,
                  bool interactive) {
  auto call = program_call(auto_execute);
  if (!call) return 0;
  std::fprintf(stderr, "The archive asks to run: %s\n  in %s\n", shown_call(*call).c_str(), folder.c_str());
  bool agreed = options.run || (interactive && ask_yes("Run it now?"));
  if (!agreed) {
    std::fprintf(stderr, "Not run%s.\n", interactive ? "" : " (no terminal to ask at; --run runs it)");
    return 0;
  }
  std::string failure;
  int status = run_program(folder, *call, failure);
  if (status < 0) {
    std::fprintf(stderr, "Could not start %s: %s\n", call->program.c_str(), failure.c_str());
    return status_program_not_started;
  }
  if (status != 0) std::fprintf(stderr, "%s ended with status %d.\n", call->program.c_str(), status);
  return 0;
}

int run(const SfxOptions &options) {
  auto self = platform::own_program_file();
  if (!self) {
    std::fprintf(stderr, "error 9: %s: cannot find this program's own file\n", explained(9, false).c_str());
    return 9;
  }
  common::SfxSettings settings;
  if (auto tail = read_file_tail(*self, common::sfx_tail_limit)) {
    // A missing or damaged block leaves the defaults: nothing is lost by that.
    if (auto found = common::find_sfx_settings(tail->data(), tail->size())) settings = *found;
  }
  ArchiveName archive(*self);
  if (archive.name().empty()) {
    std::fprintf(stderr, "error 10: %s: %s\n", explained(10, false).c_str(), self->c_str());
    return 10;
  }

  const bool interactive = at_terminal();
  ConsoleSettings shown;
  shown.archive_name = archive.name();
  shown.shown_name = *self;
  shown.quiet = options.quiet;
  shown.progress = interactive;
  shown.can_ask = interactive;
  shown.overwrite = options.overwrite;

  // A listing first: it is the --list output, and otherwise tells what the
  // archive holds before anything is written.
  ConsoleSettings listing = shown;
  listing.listing = options.job == Job::list;
  SfxConsole survey(listing);
  RunRequest view;
  view.view = true;
  int status = run_library(archive.name(), view, survey);
  if (options.job == Job::list || status != 0) return status;

  std::string folder = options.dest.empty() ? current_folder() : absolute_path(options.dest);
  if (options.dest.empty() && settings.extract_to) folder = confined_folder(folder, *settings.extract_to);

  std::printf("%s: self-extracting archive, %s, %llu bytes.\n", self->c_str(), entries_text(survey.entries()).c_str(),
              survey.total_size());
  if (!survey.comment().empty()) std::printf("%s\n", survey.comment().c_str());
  if (options.job == Job::extract) {
    std::printf("Extracting to %s%s\n", folder.c_str(),
                settings.restore_structure ? ", with its folders" : ", without folders");
  }
  std::fflush(stdout);
  if (options.job == Job::extract && interactive && !options.yes &&
      !ask_yes("Extract " + entries_text(survey.entries()) + " to " + folder + "?")) {
    std::fprintf(stderr, "Nothing extracted.\n");
    return status_declined;
  }

  RunRequest request;
  request.test = options.job == Job::test;
  request.folder = folder;
  request.restore_structure = settings.restore_structure;
  request.overwrite = options.overwrite;
  if (settings.password_prompt) {
    if (auto password = platform::read_hidden_line("Password: ")) {
      request.password = std::move(*password);
      request.with_password = true;
    }
  }
  SfxConsole console(shown);
  status = run_library(archive.name(), request, console);
  forget(request.password);
  if (status != 0 || options.job != Job::extract) return status;
  if (settings.auto_execute) return offer_program(*settings.auto_execute, folder, options, interactive);
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  // Host paths are taken as they are: the drive mapping of the libraries'
  // tests has no say over where a self-extractor reads or writes.
  platform::forget_drive_setting();
  std::string program = program_name(argc > 0 ? argv[0] : nullptr);
  std::string error;
  auto options = parse_sfx_options(argc, argv, error);
  if (!options) {
    std::fprintf(stderr, "%s: %s\n%s", program.c_str(), error.c_str(), sfx_usage_text(program).c_str());
    return status_bad_command_line;
  }
  if (options->help) {
    std::fputs(sfx_usage_text(program).c_str(), stdout);
    return 0;
  }
  return run(*options);
}
