// What the self-extractor asks of the host, over the platform layer's
// host-path services (small, so the stub stays small): its own file's tail,
// a name for the archive that the library accepts, and its program started
// in the folder it extracted to.
#include "sfx_host.h"

#include <cstdio>

#include "platform/host_files.h"
#include "platform/private_files.h"
#include "platform/programs.h"
#include "platform/terminal.h"

namespace torsfx32 {

std::optional<std::vector<unsigned char>> read_file_tail(const std::string &path, std::size_t count) {
  return platform::read_host_file_tail(path, count);
}

bool at_terminal() {
  return platform::is_terminal(platform::StandardStream::input) &&
         platform::is_terminal(platform::StandardStream::error);
}

std::optional<std::string> read_line() {
  std::string line;
  int c;
  bool any = false;
  while ((c = std::fgetc(stdin)) != EOF) {
    any = true;
    if (c == '\n') return line;
    line += static_cast<char>(c);
  }
  if (!any) return std::nullopt;
  return line;
}

void forget(std::string &secret) {
  volatile char *bytes = secret.data();
  for (std::size_t i = 0; i < secret.size(); ++i) bytes[i] = 0;
  secret.clear();
}

std::string current_folder() { return platform::host_working_folder().value_or("."); }

std::string absolute_path(const std::string &path) {
  if (!path.empty() && path[0] == '/') return path;
  std::string base = current_folder();
  if (base.back() != '/') base += '/';
  return base + path;
}

ArchiveName::ArchiveName(const std::string &file) {
  std::size_t slash = file.rfind('/');
  std::string last = slash == std::string::npos ? file : file.substr(slash + 1);
  if (last.find('.') != std::string::npos) {
    name_ = file;
    return;
  }
  auto folder = platform::create_private_folder(platform::host_temp_folder(), "sfx-");
  if (!folder) return;
  link_folder_ = *folder;
  std::string link = link_folder_ + "/archive.exe";
  if (platform::create_host_symlink(file, link)) name_ = link;
}

ArchiveName::~ArchiveName() {
  if (link_folder_.empty()) return;
  if (!name_.empty()) platform::remove_host_path(name_);
  platform::remove_host_path(link_folder_);
}

int run_program(const std::string &folder, const ProgramCall &call, std::string &failure) {
  std::string program = call.program;
  std::string local = folder + "/" + program;
  if (program[0] != '/' && platform::is_host_regular_file(local)) {
    // The extracted program is meant, not one of the same name on the path.
    // ZIP entries carry no execute permission, so the program the user agreed
    // to run gets it where it can be read.
    if (program.find('/') == std::string::npos) program = "./" + program;
    platform::make_host_file_executable(local);
  }
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), call.arguments.begin(), call.arguments.end());
  return platform::run_program(folder, argv, failure);
}

}  // namespace torsfx32
