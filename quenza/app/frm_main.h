// frmMain, the archive manager's main window and all of its commands, written
// against the toolkit: start-up, menus and toolbar, the library set-up and
// callback, listing, add/delete, extraction and the archive file commands.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "toolkit/toolkit.h"

namespace quenza {

class Extractor;
class Splash;

// Texts used by more than one command, and the box of a missing library.
inline constexpr const char *app_name = "Quenza";
inline constexpr const char *missing_library_text =
    "One of the DLL files required to run Quenza (untorvik32.dll and torvik32.dll) have been "
    "damaged or are not installed. Please Reinstall Quenza.";

// The persistent window settings and their defaults, in twips.
inline constexpr const char *settings_section = "Settings";
inline constexpr int default_main_left = 1000;
inline constexpr int default_main_top = 1000;
inline constexpr int default_main_width = 6500;
inline constexpr int default_main_height = 6500;

class FrmMain : public ToolkitEvents {
 public:
  // Builds the menus, toolbar, sort-key list and grid on `toolkit`. At most
  // one FrmMain exists at a time: it is the one the library callback serves.
  explicit FrmMain(Toolkit &toolkit);
  ~FrmMain() override;
  FrmMain(const FrmMain &) = delete;
  FrmMain &operator=(const FrmMain &) = delete;

  // Start-up (main window load) with the command-line text. False when the
  // libraries cannot be bound: the box has been shown and the program ends.
  bool load(const std::string &command_line);

  // Toolkit events.
  void menu_click(const std::string &name) override;
  void tool_button_click(const std::string &key) override;
  void drop_down_change(const std::string &name, int index) override;
  void main_resize() override;
  bool main_unload() override;

  // Application state shared by every command.
  std::string CurrentArchive;
  std::string ArchiveTitle;
  bool SuppressErrors = false;
  bool MoveMode = false;

  // Library set-up and the one callback.
  void PrepareLibraries();
  // The archive name for the compression library: by drive letter when the
  // run spans it (see spans_archive), else CurrentArchive.
  std::string torvik_archive_name() const;
  int16_t library_callback(int32_t library, int32_t kind, const char *text);

  void EnableArchiveCommands(bool enable);

  // Listing and sorting.
  void ClearListing();
  void ListArchive();
  void choose_sort_key(int index);
  void sort_ascending();
  void sort_descending();

  // Zip menu.
  void choose_compression(int item);
  void add_files();
  void delete_files();
  void extract_files();
  // The extraction dialog's OK: extracts the selected entries into `folder`.
  void extract_selection(const std::string &folder);

  // File menu.
  void file_new();
  void file_open();
  void file_close();
  void copy_zip_file();
  void move_zip_file();
  void delete_zip_file();
  void file_exit();

  // View and Help menus.
  void toggle_toolbar();
  void toggle_status_bar();
  void refresh();
  void about();
  void help_contents();

  const std::string &help_folder() const { return help_folder_; }
  // True once Exit or the missing-library box has ended the program.
  bool ended() const { return ended_; }
  // True while a library run is in progress; commands wait for its end.
  bool running() const { return running_ > 0; }

  Toolkit &toolkit() { return toolkit_; }

 private:
  void build_menus();
  void build_toolbar();
  void open_command_line_archive(const std::string &path);
  void bring_into_use(const std::string &path, const std::string &title);
  void dispatch_command(const std::string &name);
  void set_both_archive_names(const std::string &path);
  // Runs one library run with commands locked until it returns.
  template <typename Run>
  void locked_run(Run run) {
    struct Release {
      int &count;
      ~Release() { --count; }
    } release{++running_};
    run();
  }

  // The disk prompt; 255 (stop the run) when the user cancels it.
  int16_t show_disk_prompt(int32_t library, const std::string &disk);
  void show_report_box(int32_t library, int32_t kind, const std::string &text);
  int16_t show_overwrite_prompt(int32_t library, const std::string &text);

  Toolkit &toolkit_;
  std::unique_ptr<Extractor> extractor_;
  std::string help_folder_;
  bool ended_ = false;
  int running_ = 0;
  bool choosing_sort_key_ = false;
};

// The one callback installed in both libraries; it serves the FrmMain in
// existence (reply 0 when there is none).
int16_t LibraryCallback(int32_t library, int32_t kind, const char *text);

// The file-name part of a path: the last field before an empty one, over at
// most 25 fields separated by "\" or "/".
std::string archive_title_of(const std::string &path);

// True when `path` lies on a drive that the libraries' drive table
// (TORVIK_DRIVES) marks removable.
bool on_removable_drive(const std::string &path);

// True when adding to `path` writes a spanned set: a new archive on a
// removable drive. An existing archive there is updated as usual, since a
// spanned run always writes its archive new and would drop its entries.
bool spans_archive(const std::string &path);

// `path` named by its drive letter ("A:\set.zip"), as the compression
// library needs a spanned archive to be named; unchanged when it already is,
// or when no drive holds it.
std::string drive_letter_path(const std::string &path);

}  // namespace quenza
