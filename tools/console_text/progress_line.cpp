// Fitting a progress line into the terminal's width.
#include "progress_line.h"

#include <algorithm>
#include <cstdlib>

#include "platform/terminal.h"

namespace console_text {
namespace {

constexpr std::string_view ellipsis = "...";

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The first `count` bytes of `text`, shortened to a character boundary.
std::string_view head(std::string_view text, std::size_t count) {
  count = std::min(count, text.size());
  while (count > 0 && count < text.size() && is_continuation(text[count])) --count;
  return text.substr(0, count);
}

// The last `count` bytes of `text`, shortened to a character boundary.
std::string_view tail(std::string_view text, std::size_t count) {
  std::size_t start = text.size() - std::min(count, text.size());
  while (start < text.size() && is_continuation(text[start])) ++start;
  return text.substr(start);
}

}  // namespace

std::string fit_progress_line(std::string_view before, std::string_view name, std::string_view after, int width) {
  const std::size_t room = width > 1 ? static_cast<std::size_t>(width - 1) : 0;
  std::string line;
  const std::size_t fixed = before.size() + after.size();
  if (fixed + name.size() <= room) {
    line.append(before).append(name).append(after);
    return line;
  }
  if (fixed + ellipsis.size() < room) {
    // Half for each end, but the end gets the whole last component if it fits.
    const std::size_t budget = room - fixed - ellipsis.size();
    const std::size_t slash = name.find_last_of('/');
    const std::size_t last = slash == std::string_view::npos ? name.size() : name.size() - slash;
    const std::size_t end = std::max(budget - budget / 2, std::min(last, budget));
    line.append(before).append(head(name, budget - end)).append(ellipsis).append(tail(name, end)).append(after);
    return line;
  }
  line.append(before).append(ellipsis).append(after);
  return std::string(tail(line, room));
}

int terminal_width(platform::StandardStream stream) {
  if (int columns = platform::terminal_columns(stream); columns > 0) return columns;
  if (const char *columns = std::getenv("COLUMNS")) {
    int value = std::atoi(columns);
    if (value > 0) return value;
  }
  return 80;
}

}  // namespace console_text
