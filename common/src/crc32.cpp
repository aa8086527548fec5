// CRC-32 with the same results as the byte-wise reflected table, computed by
// carry-less multiplication folding where the processor offers it and by
// slicing over 16 bytes at a time elsewhere.
#include "common/crc32.h"

#include <array>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define COMMON_CRC32_FOLDING 1
#endif

namespace common {
namespace {

using Tables = std::array<std::array<uint32_t, 256>, 16>;

constexpr Tables make_tables() {
  Tables t{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[0][n] = c;
  }
  for (uint32_t n = 0; n < 256; ++n)
    for (int s = 1; s < 16; ++s) t[s][n] = (t[s - 1][n] >> 8) ^ t[0][t[s - 1][n] & 0xFF];
  return t;
}

constexpr Tables tables = make_tables();

inline uint32_t load32(const unsigned char *p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  v = __builtin_bswap32(v);
#endif
  return v;
}

// Slicing-by-16 over the raw (unconditioned) register.
uint32_t crc32_sliced(uint32_t c, const unsigned char *p, std::size_t size) {
  while (size >= 16) {
    uint32_t a = load32(p) ^ c, b = load32(p + 4), d = load32(p + 8), e = load32(p + 12);
    c = tables[15][a & 0xFF] ^ tables[14][(a >> 8) & 0xFF] ^ tables[13][(a >> 16) & 0xFF] ^
        tables[12][a >> 24] ^ tables[11][b & 0xFF] ^ tables[10][(b >> 8) & 0xFF] ^
        tables[9][(b >> 16) & 0xFF] ^ tables[8][b >> 24] ^ tables[7][d & 0xFF] ^
        tables[6][(d >> 8) & 0xFF] ^ tables[5][(d >> 16) & 0xFF] ^ tables[4][d >> 24] ^
        tables[3][e & 0xFF] ^ tables[2][(e >> 8) & 0xFF] ^ tables[1][(e >> 16) & 0xFF] ^
        tables[0][e >> 24];
    p += 16;
    size -= 16;
  }
  while (size--) c = tables[0][(c ^ *p++) & 0xFF] ^ (c >> 8);
  return c;
}

#ifdef COMMON_CRC32_FOLDING

// x^n mod P in the normal (unreflected) bit order, P = 0x104C11DB7.
constexpr uint32_t x_power_mod(unsigned n) {
  uint32_t r = 1;  // x^0
  for (unsigned i = 0; i < n; ++i) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
  return r;
}

constexpr uint64_t reflect32(uint32_t v) {
  uint64_t r = 0;
  for (int i = 0; i < 32; ++i)
    if (v & (1u << i)) r |= 1ull << (31 - i);
  return r;
}

// Multiplier for one 64-bit half of a 128-bit accumulator moved forward by
// `distance` bits: x^(distance + offset - 1) mod P, reflected and placed in the
// high half of a 64-bit lane, so that the carry-less product of reflected
// operands lands already aligned (the -1 absorbs the product's one-bit shift).
constexpr uint64_t fold_constant(unsigned distance, unsigned offset) {
  return reflect32(x_power_mod(distance + offset - 1)) << 32;
}

// The accumulator's lane 0 holds the higher-degree half (offset 64), lane 1 the lower.
__attribute__((target("pclmul,sse2"))) inline __m128i fold(__m128i acc, __m128i k, __m128i next) {
  __m128i hi = _mm_clmulepi64_si128(acc, k, 0x00);
  __m128i lo = _mm_clmulepi64_si128(acc, k, 0x11);
  return _mm_xor_si128(_mm_xor_si128(hi, lo), next);
}

__attribute__((target("pclmul,sse2"))) uint32_t crc32_folded(uint32_t c, const unsigned char *p,
                                                              std::size_t size) {
  const __m128i k512 = _mm_set_epi64x(static_cast<long long>(fold_constant(512, 0)),
                                      static_cast<long long>(fold_constant(512, 64)));
  const __m128i k128 = _mm_set_epi64x(static_cast<long long>(fold_constant(128, 0)),
                                      static_cast<long long>(fold_constant(128, 64)));
  auto load = [](const unsigned char *q) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(q)); };

  // The register enters as the first four bytes xored in, as the table would take them.
  __m128i a0 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(static_cast<int>(c)));
  __m128i a1 = load(p + 16), a2 = load(p + 32), a3 = load(p + 48);
  p += 64;
  size -= 64;
  while (size >= 64) {
    a0 = fold(a0, k512, load(p));
    a1 = fold(a1, k512, load(p + 16));
    a2 = fold(a2, k512, load(p + 32));
    a3 = fold(a3, k512, load(p + 48));
    p += 64;
    size -= 64;
  }
  __m128i acc = fold(a0, k128, a1);
  acc = fold(acc, k128, a2);
  acc = fold(acc, k128, a3);
  while (size >= 16) {
    acc = fold(acc, k128, load(p));
    p += 16;
    size -= 16;
  }
  // The accumulator is congruent to everything folded so far; the table
  // finishes it from a zero register, then takes the tail.
  unsigned char rest[16];
  _mm_storeu_si128(reinterpret_cast<__m128i *>(rest), acc);
  return crc32_sliced(crc32_sliced(0, rest, 16), p, size);
}

bool has_folding() {
  static const bool supported = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse2");
  return supported;
}

#endif

}  // namespace

const uint32_t *crc32_table() { return tables[0].data(); }

uint32_t crc32(uint32_t crc, const void *data, std::size_t size) {
  auto p = static_cast<const unsigned char *>(data);
#ifdef COMMON_CRC32_FOLDING
  if (size >= 64 && has_folding()) return ~crc32_folded(~crc, p, size);
#endif
  return ~crc32_sliced(~crc, p, size);
}

}  // namespace common
