// A private temporary list file: created with exclusive access and owner-only
// permissions under a name nobody can predict, removed when it goes away. Add
// files hands the compression library its list of paths through it.
#pragma once

#include <string>
#include <vector>

namespace quenza {

class PrivateListFile {
 public:
  PrivateListFile() = default;
  ~PrivateListFile();
  PrivateListFile(const PrivateListFile &) = delete;
  PrivateListFile &operator=(const PrivateListFile &) = delete;

  // Creates the file in the temporary folder ($TMPDIR, else /tmp) and writes
  // one line per path, each ended by carriage return and line feed. False
  // when it cannot be created or written completely (nothing is left behind).
  bool create(const std::vector<std::string> &lines);

  const std::string &path() const { return path_; }

  // Removes the file now; false when it existed and could not be removed.
  bool remove();

 private:
  std::string path_;
};

}  // namespace quenza
