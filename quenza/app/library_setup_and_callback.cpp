// The library set-up run before every operation (PrepareLibraries) and the one
// callback both libraries call: status texts, listing rows, disk prompts,
// error and warning boxes, and the overwrite question.
#include <chrono>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/frm_main.h"
#include "app/listing_format.h"
#include "message_table/message_table.h"
#include "platform/paths.h"
#include "system/library_binding.h"

namespace quenza {

namespace {

constexpr int32_t true_flag = -1;
constexpr int32_t false_flag = 0;
// The callback works on a copy of at most this many characters.
constexpr size_t working_buffer_size = 2049;
// Window events are let through at most this often during a library run, so
// that a long listing repaints without spending its time repainting.
constexpr auto event_interval = std::chrono::milliseconds(40);

}  // namespace

// The drive table is the platform layer's (TORVIK_DRIVES), read the same way
// the libraries read it.
bool on_removable_drive(const std::string &path) {
  std::string named = drive_letter_path(path);
  if (named.size() < 2 || named[1] != ':') return false;
  std::optional<platform::DriveMapping> drive = platform::drive(named[0]);
  return drive && drive->removable;
}

bool spans_archive(const std::string &path) {
  std::error_code ignored;
  return !path.empty() && on_removable_drive(path) && !std::filesystem::exists(path, ignored);
}

std::string drive_letter_path(const std::string &path) {
  if (path.size() >= 2 && path[1] == ':') return path;
  return platform::to_library_path(path).value_or(path);
}

std::string FrmMain::torvik_archive_name() const {
  return spans_archive(CurrentArchive) ? drive_letter_path(CurrentArchive) : CurrentArchive;
}

void FrmMain::PrepareLibraries() {
  void *window = toolkit_.window_handle();
  bound::Torvik_Initialise();
  bound::Torvik_SetParentWindowHandle(window);
  bound::Torvik_InstallCallback(&LibraryCallback);
  bound::Torvik_ArchiveName(torvik_archive_name().c_str());
  // Spanning only where the library accepts it: a new archive on a removable
  // drive. Delete files switches it off again, since the library refuses
  // both together.
  if (spans_archive(CurrentArchive)) bound::Torvik_Span(true_flag);
  for (int item = 1; item <= 4; ++item)
    if (toolkit_.checked("compression(" + std::to_string(item) + ")"))
      bound::Torvik_SetCompressionLevel(item - 1);
  bound::Torvik_Recurse(false_flag);
  if (toolkit_.checked("includesub")) bound::Torvik_Recurse(true_flag);
  bound::Untorvik_Initialise();
  bound::Untorvik_SetParentWindowHandle(window);
  bound::Untorvik_InstallCallback(&LibraryCallback);
  bound::Untorvik_RestoreStructure(true_flag);
  if (!toolkit_.checked("dirstruct")) bound::Untorvik_RestoreStructure(false_flag);
  bound::Untorvik_Overwrite(TORVIK_OVERWRITE_ASK);
  bound::Untorvik_ArchiveName(CurrentArchive.c_str());
  SuppressErrors = false;
}

int16_t FrmMain::library_callback(int32_t library, int32_t kind, const char *text) {
  if (SuppressErrors && (kind == TORVIK_MSG_ERROR_REPORT || kind == TORVIK_MSG_WARNING_REPORT))
    return TORVIK_REPLY_CONTINUE;
  std::string message = text != nullptr ? std::string(text, strnlen(text, working_buffer_size - 1)) : "";

  int16_t reply = TORVIK_REPLY_CONTINUE;
  switch (kind) {
    case TORVIK_MSG_ENTRY_PROGRESS:
      toolkit_.set_status_text("Zipping " + GetField(message, '|', 2) + ", " + GetField(message, '|', 5) +
                               "% done.");
      break;
    case TORVIK_MSG_EXTRACT_PROGRESS:
      toolkit_.set_status_text("Unzipping " + GetField(message, '|', 2) + ", " + GetField(message, '|', 5) +
                               "% done.");
      break;
    case TORVIK_MSG_ENTRY_DELETING:
      toolkit_.set_status_text("Deleting " + GetField(message, '|', 1));
      break;
    case TORVIK_MSG_DISK_CHANGE:
      reply = show_disk_prompt(library, GetField(message, '|', 2));
      break;
    case TORVIK_MSG_ENTRY_LISTED:
      toolkit_.set_status_text("Processing " + GetField(message, '|', 2) + "\\" + GetField(message, '|', 3) +
                               "...");
      toolkit_.grid().add_item(listing_row(message));
      break;
    case TORVIK_MSG_ERROR_REPORT:
    case TORVIK_MSG_WARNING_REPORT:
      show_report_box(library, kind, message);
      break;
    case TORVIK_MSG_OVERWRITE_PROMPT:
      reply = show_overwrite_prompt(library, message);
      break;
    default:
      break;
  }

  // The decompression library's runs keep the window painted: waiting
  // window events run between its messages.
  if (library == TORVIK_LIBRARY_DECOMPRESSION) {
    static auto last_events = std::chrono::steady_clock::time_point{};
    auto now = std::chrono::steady_clock::now();
    if (now - last_events >= event_interval) {
      last_events = now;
      toolkit_.process_events();
    }
  }
  return reply;
}

int16_t FrmMain::show_disk_prompt(int32_t library, const std::string &disk) {
  // The libraries ask again for as long as the right disk is not in the
  // drive; Cancel is the user's way out when that disk is not at hand.
  BoxAnswer answer = BoxAnswer::ok;
  if (library == TORVIK_LIBRARY_COMPRESSION) {
    answer = toolkit_.message_box({"Disk full!\nPlease remove disk " + disk + ", put in a new disk, and click on 'OK'",
                                   "Quenza - DISK FULL", BoxIcon::information, BoxButtons::ok_cancel});
  } else if (library == TORVIK_LIBRARY_DECOMPRESSION && disk != "0") {
    answer = toolkit_.message_box({"Please insert disk " + disk + " of the spanned disk set and click on 'OK'",
                                   "Quenza - INSERT DISK", BoxIcon::information, BoxButtons::ok_cancel});
  } else if (library == TORVIK_LIBRARY_DECOMPRESSION) {
    answer = toolkit_.message_box({"The disk that you inserted is part of a spanned ZIP file.\nPlease insert the "
                                   "last disk of the set and click on 'OK'",
                                   "Quenza - INSERT DISK", BoxIcon::information, BoxButtons::ok_cancel});
  }
  return answer == BoxAnswer::cancel ? TORVIK_REPLY_ABORT : TORVIK_REPLY_CONTINUE;
}

void FrmMain::show_report_box(int32_t library, int32_t kind, const std::string &message) {
  bool warning = kind == TORVIK_MSG_WARNING_REPORT;
  std::string code = GetField(message, '|', 3);
  std::string explanation = message_table::missing_message_text;
  int number = 0;
  auto [end, error] = std::from_chars(code.data(), code.data() + code.size(), number);
  const bool known_library = library == TORVIK_LIBRARY_COMPRESSION || library == TORVIK_LIBRARY_DECOMPRESSION;
  if (error == std::errc() && end == code.data() + code.size() && known_library)
    explanation = message_table::explain_code(library, warning, number);

  std::string text = (warning ? "Warning in processing " : "Error in processing ") + GetField(message, '|', 2) +
                     " in zip file " + GetField(message, '|', 1) + "!!\n\nMore info:\n\n" + explanation + " (" +
                     code + ")";
  toolkit_.message_box({text, warning ? "WARNING!" : "ERROR!", BoxIcon::stop, BoxButtons::ok});
}

int16_t FrmMain::show_overwrite_prompt(int32_t library, const std::string &message) {
  std::string text;
  if (library == TORVIK_LIBRARY_COMPRESSION)
    text = "A file with the same name exists in the ZIP file. Do you want to replace it?";
  else if (library == TORVIK_LIBRARY_DECOMPRESSION)
    text = "A file with the same name exists in the destination folder. Do you want to replace it?";
  else
    return TORVIK_REPLY_CONTINUE;
  text += "\n\nOld File: " + GetField(message, '|', 2) + ", " + GetField(message, '|', 3) + " bytes, " +
          GetField(message, '|', 4) + "\nNew File: " + GetField(message, '|', 5) + ", " +
          GetField(message, '|', 6) + " bytes, " + GetField(message, '|', 7);
  BoxAnswer answer = toolkit_.message_box({text, "Quenza - OVERWRITE?", BoxIcon::none, BoxButtons::yes_no});
  return answer == BoxAnswer::yes ? TORVIK_ANSWER_REPLACE : TORVIK_ANSWER_KEEP;
}

}  // namespace quenza
