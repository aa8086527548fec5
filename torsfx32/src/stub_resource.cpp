// libtorsfx32.so: the stub library. It holds the stub program's bytes, built
// into it at link time, and gives them out as the resource "SFXdos16" of type
// "TEXT" through the lookup function the platform's library loader calls.
#include <cstdint>
#include <string_view>

#include "platform/library_loader.h"

// The stub's bytes, taken from the built stub program by the assembler.
asm(".section .rodata\n"
    ".balign 16\n"
    ".type torsfx32_stub_bytes, @object\n"
    "torsfx32_stub_bytes:\n"
    ".incbin \"" TORSFX32_STUB_FILE "\"\n"
    "torsfx32_stub_end:\n"
    ".size torsfx32_stub_bytes, torsfx32_stub_end - torsfx32_stub_bytes\n"
    ".previous\n");

extern "C" {
extern const unsigned char torsfx32_stub_bytes[];
extern const unsigned char torsfx32_stub_end[];
}

namespace {

// Resource names and types are not case-sensitive on the original platform:
// ASCII letters match in either case.
bool same_name(const char *given, std::string_view name) {
  std::string_view text(given);
  if (text.size() != name.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(text[i]) != lower(name[i])) return false;
  }
  return true;
}

}  // namespace

extern "C" PLATFORM_EXPORT const void *PLATFORM_CALL TorvikFindResource(const char *name, const char *type,
                                                                        uint32_t *size) {
  if (!name || !type || !size) return nullptr;
  if (!same_name(name, "SFXdos16") || !same_name(type, "TEXT")) return nullptr;
  *size = static_cast<uint32_t>(torsfx32_stub_end - torsfx32_stub_bytes);
  return torsfx32_stub_bytes;
}
