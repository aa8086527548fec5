// Putting the finished temporary archive in place of the archive, so that at
// every moment either the old or the new archive is there under its name.
#pragma once

#include <string>

#include "common/messages.h"

namespace torvik32 {

// Renames `temporary` over `archive` in one step. When the two lie on
// different file systems, the temporary archive is first copied to a
// temporary name beside the archive, which is then renamed over it, and the
// temporary archive is deleted. Returns false when the archive could not be
// replaced: it is then unchanged, the temporary archive is still there, and
// the caller reports error 50. Errors 15 and 18 are reported here on the way.
bool put_archive_in_place(const std::string &temporary, const std::string &archive,
                          common::MessageSender &sender);

}  // namespace torvik32
