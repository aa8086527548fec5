// The commands' --password-stdin: one line of standard input is the password.
// From a terminal it is typed without echo after a prompt on standard error.
#pragma once

#include <optional>
#include <string>

namespace password_input {

// Reads the first line of standard input (without its line end); nullopt
// when standard input is at its end or unreadable. Later lines stay for the
// command's prompts, which read standard input the same way.
std::optional<std::string> read_password_line(const char *prompt);

}  // namespace password_input
