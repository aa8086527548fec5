// A small resource library for the loader tests: it exports the resource
// lookup function and holds one text resource, standing in for a stub library.
#include <cstdint>
#include <cstring>

#include "platform/library_loader.h"

namespace {
const char stub_bytes[] = "MZ stub for tests";
}

extern "C" PLATFORM_EXPORT const void *PLATFORM_CALL TorvikFindResource(const char *name, const char *type,
                                                                        uint32_t *size) {
  if (std::strcmp(name, "SFXdos16") != 0 || std::strcmp(type, "TEXT") != 0) return nullptr;
  *size = sizeof stub_bytes - 1;
  return stub_bytes;
}
