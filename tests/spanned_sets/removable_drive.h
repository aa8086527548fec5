// A removable drive for spanning tests: drive A: is a folder, a "disk" is
// what that folder holds, and the test changes disks from the libraries'
// DiskChange messages by moving the drive's contents aside and bringing the
// next disk's contents in.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/messages.h"
#include "platform/paths.h"
#include "platform/volumes.h"
#include "platform/write_faults.h"
#include "torvik32.h"
#include "torvik_sandbox.h"
#include "untorvik32.h"

namespace spanned_test {

using namespace torvik_test;

class RemovableDrive : public TorvikSandbox {
 protected:
  void SetUp() override {
    TorvikSandbox::SetUp();
    fs::create_directories(drive());
    fs::create_directories(shelf());
    setenv("TORVIK_DRIVES", ("C=" + c_root().string() + ";A=" + drive().string() + ",removable").c_str(), 1);
    platform::reload_drives();
    current() = this;
    Untorvik_Initialise();
    Torvik_InstallCallback(&on_message);
    Untorvik_InstallCallback(&on_message);
  }

  void TearDown() override {
    Untorvik_InstallCallback(nullptr);
    Untorvik_Initialise();
    current() = nullptr;
    TorvikSandbox::TearDown();
  }

  fs::path drive() const { return root_ / "drive"; }
  // Where disks wait while they are out of the drive: shelf/<number>.
  fs::path shelf() const { return root_ / "shelf"; }
  fs::path shelved(unsigned disk) const { return shelf() / std::to_string(disk); }

  // Takes the disk in the drive out and puts it on the shelf as `disk`.
  void eject(unsigned disk) {
    fs::remove_all(shelved(disk));
    fs::create_directories(shelved(disk));
    for (auto &e : fs::directory_iterator(drive())) fs::rename(e.path(), shelved(disk) / e.path().filename());
    in_drive = 0;
  }

  // Puts disk `disk` from the shelf into the empty drive (a blank disk when
  // the shelf has none of that number).
  void insert(unsigned disk) {
    if (fs::exists(shelved(disk))) {
      for (auto &e : fs::directory_iterator(shelved(disk))) fs::rename(e.path(), drive() / e.path().filename());
      fs::remove_all(shelved(disk));
    }
    in_drive = disk;
  }

  // A volume's bytes and label, wherever that disk is.
  fs::path disk_folder(unsigned disk) const { return disk == in_drive ? drive() : shelved(disk); }
  std::string volume(unsigned disk, const std::string &name = "set.zip") const {
    return read_host(disk_folder(disk) / name);
  }
  std::string label(unsigned disk) const { return read_host(disk_folder(disk) / ".volume_label"); }

  // The set's volumes in disk order, from disk 1 up to `count`.
  std::vector<std::string> volumes(unsigned count) const {
    std::vector<std::string> out;
    for (unsigned d = 1; d <= count; ++d) out.push_back(volume(d));
    return out;
  }

  // Writing: the full disk goes to the shelf under the number the message
  // gives, a blank disk goes in. Reading: the disk asked for goes in (the
  // last one for 0).
  int16_t change_disk(int library, const std::string &text) {
    unsigned number = static_cast<unsigned>(std::stoul(fields(text).at(1)));
    if (library == common::compression_library) {
      eject(number);
      insert(number + 1);
    } else {
      unsigned wanted = number == 0 ? last_disk : number;
      unsigned out = in_drive;
      if (out != 0) eject(out);
      insert(wanted);
    }
    return 0;
  }

  static RemovableDrive *&current() {
    static RemovableDrive *fixture = nullptr;
    return fixture;
  }

  static int16_t on_message(int32_t library, int32_t kind, const char *text) {
    RemovableDrive *self = current();
    messages().push_back({kind, text});
    if (self) self->seen.push_back({static_cast<int>(library), kind, text});
    if (kind != common::DiskChange || !self) return 0;
    if (self->on_disk_change) return self->on_disk_change(library, text);
    return self->change_disk(library, text);
  }

  struct Seen {
    int library;
    int kind;
    std::string text;
  };
  std::vector<Seen> seen;
  std::vector<std::string> disk_requests(int library) const {
    std::vector<std::string> out;
    for (const auto &s : seen)
      if (s.library == library && s.kind == common::DiskChange) out.push_back(s.text);
    return out;
  }

  // Replaces the default disk changing when set.
  std::function<int16_t(int library, const std::string &text)> on_disk_change;
  unsigned in_drive = 1;  // the drive starts with a blank disk 1
  unsigned last_disk = 0; // for reading: the number of the last disk
};

}  // namespace spanned_test
