// Drive types and volume labels. A drive is removable when its mapping says
// so (TORVIK_DRIVES, paths.h); a removable drive's label is kept in the small
// hidden file `.volume_label` at the drive's root.
#pragma once

#include <string>
#include <string_view>

#include "platform/status.h"

namespace platform {

// The original platform's values, so that ported comparisons read the same.
enum class DriveType { unknown = 0, missing = 1, removable = 2, fixed = 3 };

// The type of the drive named by the first letter of `root` (`A:\`, `a:/`,
// `A:`): missing when the letter is not mapped or its directory does not exist.
DriveType drive_type(std::string_view root);

// Reads the volume label of a drive (empty when it has none). Fixed drives
// have no label: ok with an empty label. not_found for a missing drive.
Status get_volume_label(std::string_view root, std::string &label);

// Sets the label of a removable drive; an empty label removes it.
// not_supported for fixed drives, not_found for missing ones.
Status set_volume_label(std::string_view root, std::string_view label);

}  // namespace platform
