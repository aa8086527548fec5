// The compression library's codes explained with the application's message
// table (errors by code, warnings by code plus 1000), so both show one text.
#include "torvik_message_texts.h"

#include "app/message_table.h"

namespace torvik_cli {

std::string explain_code(int code, bool warning) {
  std::string text = quenza::MessageText(quenza::message_identifier(0, warning, code));
  if (!text.empty()) return text;
  return warning ? "Unknown warning" : "Unknown error";
}

}  // namespace torvik_cli
