// How one listed entry becomes a grid row, the method-name table, the column
// headers, and how the grid's row selection becomes the "|"-terminated list of
// entry names handed to the libraries.
#pragma once

#include <array>
#include <string>

#include "toolkit/grid.h"

namespace quenza {

// Field `index` (from 1) of `text` split at `separator`; empty when the text
// has fewer fields. A text without separator is one field.
std::string GetField(const std::string &text, char separator, int index);

// The name shown for a method code as the library sends it ("80" ->
// "DeflateNorm"); "???" for a code the table does not name.
std::string method_name(const std::string &code);

// The tab-separated row for a kind-21 message text: empty column 0, folder,
// name, date, time, sizes, method name, ratio with "%".
std::string listing_row(const std::string &text);

inline constexpr int listing_columns = 9;
inline constexpr std::array<const char *, listing_columns> listing_headers{
    "", "File path", "File name", "Date", "Time", "Orig. size", "Comp. size", "Method", "Ratio"};

// The entry names of the selected rows (the blank row 1 left out), each
// followed by "|", from the upper row to the lower one.
std::string selection_list(const Grid &grid);

}  // namespace quenza
