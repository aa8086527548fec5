// The decompression library's codes explained with the application's message
// table (2000 + code for errors, 3000 + code for warnings), so both show one text.
#include "message_texts.h"

#include "app/message_table.h"

namespace untorvik_cli {

std::string explain_code(int code, bool warning) {
  std::string text = quenza::MessageText(quenza::message_identifier(1, warning, code));
  if (!text.empty()) return text;
  return warning ? "Unexplained warning" : "Unexplained error";
}

}  // namespace untorvik_cli
