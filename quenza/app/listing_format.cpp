// Row text, method names and selection lists of the archive listing: the
// pure pieces of listing, kept apart so that they can be checked alone.
#include "app/listing_format.h"

#include <algorithm>
#include <utility>

namespace quenza {

std::string GetField(const std::string &text, char separator, int index) {
  // One separator is appended so that the last field ends like the others.
  std::string rest = text + separator;
  for (int field = 1; field <= index; ++field) {
    size_t end = rest.find(separator);
    if (end == std::string::npos) return {};
    if (field == index) return rest.substr(0, end);
    rest.erase(0, end + 1);
  }
  return {};
}

std::string method_name(const std::string &code) {
  static constexpr std::pair<const char *, const char *> names[] = {
      {"0", "None"},         {"10", "Shrunk"},       {"20", "Reduce1"},     {"30", "Reduce2"},
      {"40", "Reduce3"},     {"50", "Reduce4"},      {"60", "Implode"},     {"70", "Tokenised"},
      {"80", "DeflateNorm"}, {"81", "DeflateMax"},   {"82", "DeflateFast"}, {"83", "DeflateSuprFast"},
      {"255", "Not known!"},
  };
  for (const auto &[number, name] : names)
    if (code == number) return name;
  return "???";
}

std::string listing_row(const std::string &text) {
  std::string row;
  row += '\t' + GetField(text, '|', 2);
  row += '\t' + GetField(text, '|', 3);
  row += '\t' + GetField(text, '|', 7);
  row += '\t' + GetField(text, '|', 8);
  row += '\t' + GetField(text, '|', 4);
  row += '\t' + GetField(text, '|', 5);
  row += '\t' + method_name(GetField(text, '|', 10));
  row += '\t' + GetField(text, '|', 6) + '%';
  return row;
}

std::string selection_list(const Grid &grid) {
  int first = std::min(grid.row(), grid.row_sel());
  int last = std::max(grid.row(), grid.row_sel());
  // Row 1 is the blank row and row 0 the headers; neither names an entry.
  if (first <= 1) first = 2;
  std::string list;
  for (int row = first; row <= last; ++row) {
    std::string folder = grid.text(row, 1);
    std::string name = grid.text(row, 2);
    list += (folder.empty() ? name : folder + "\\" + name) + "|";
  }
  return list;
}

}  // namespace quenza
