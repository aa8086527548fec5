// The drive table as TORVIK_DRIVES gives it ("C=/dir;A=/floppy,removable"),
// read here only to name a host path by its drive letter.
#include "torvik_drive_letters.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace torvik_cli {
namespace {

// One row of the drive table: a letter and the host folder that drive stands for.
struct Drive {
  char letter;
  std::string root;  // host folder without a trailing "/"; "" for "/"
};

// Starts from C at "" (the host "/" with its trailing "/" removed) and reads ";"-separated entries
// in order; a later entry for a letter replaces the earlier one, C included. For
// "C=/dir;A=/floppy,removable" the result is A at "/floppy" and C at "/dir".
std::vector<Drive> drive_table() {
  std::vector<Drive> drives{{'C', ""}};
  const char *setting = std::getenv("TORVIK_DRIVES");
  std::string text = setting ? setting : "";
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(';', start);
    std::string entry = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    start = end == std::string::npos ? text.size() : end + 1;
    // Entries that are too short, have no "=" after the first character, or do not start with a
    // letter are skipped.
    if (entry.size() < 3 || entry[1] != '=' || !std::isalpha(static_cast<unsigned char>(entry[0]))) continue;
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(entry[0])));
    // The root is the text between "=" and the first comma; anything from the comma on is not read
    // here.
    std::string root = entry.substr(2, entry.find(',') == std::string::npos ? std::string::npos : entry.find(',') - 2);
    // Relative folders are skipped.
    if (root.empty() || root[0] != '/') continue;
    while (!root.empty() && root.back() == '/') root.pop_back();
    // Removes any earlier row for this letter, so each letter appears at most once.
    std::erase_if(drives, [letter](const Drive &d) { return d.letter == letter; });
    drives.push_back({letter, root});
  }
  return drives;
}

}  // namespace

std::string drive_letter_path(const std::string &name) {
  if (name.size() >= 2 && name[1] == ':') return name;
  std::error_code ec;
  std::string host = std::filesystem::absolute(name, ec).lexically_normal().string();
  if (ec || host.empty()) return name;
  const std::vector<Drive> drives = drive_table();
  const Drive *best = nullptr;
  for (const Drive &drive : drives) {
    // The prefix must end at a "/", so "/floppy2" is not inside "/floppy"; with C's default root
    // "" every absolute path is inside.
    bool inside = host.compare(0, drive.root.size(), drive.root) == 0 &&
                  (host.size() == drive.root.size() || host[drive.root.size()] == '/');
    if (inside && (!best || drive.root.size() > best->root.size())) best = &drive;
  }
  if (!best) return name;
  std::string rest = host.substr(best->root.size());
  for (char &c : rest)
    if (c == '/') c = '\\';
  // With A at "/floppy", "/floppy/a/b.zip" leaves "/a/b.zip" and becomes "A:\a\b.zip"; "/floppy"
  // itself leaves nothing and becomes "A:\".
  return std::string{best->letter, ':'} + (rest.empty() ? "\\" : rest);
}

}  // namespace torvik_cli
