// Inflate and the table builder when memory runs out: this program replaces
// the no-throw allocation operators so that the Nth allocation fails, then
// raises N until the work completes, checking result 4 on every failure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "inflate_test_support.h"
#include "methods/decode_table.h"

namespace {
// Counts down no-throw allocations; the one that reaches zero fails.
int allocations_until_failure = -1;

// -1 or 0 never fails. A positive count fails only the call that brings it to 0, and later calls
// succeed. Size 0 still gets a distinct non-null block, as operator new requires.
void *allocate(std::size_t size) {
  if (allocations_until_failure > 0 && --allocations_until_failure == 0) return nullptr;
  return std::malloc(size == 0 ? 1 : size);
}
}  // namespace

// Only the no-throw forms are replaced, so only allocations made with std::nothrow are counted.
void *operator new(std::size_t size, const std::nothrow_t &) noexcept { return allocate(size); }
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept { return allocate(size); }

namespace {

using inflate_test::Bytes;
using inflate_test::RecordingOutput;
using inflate_test::VectorInput;

// Arms the countdown for one scope and disarms it at exit, so gtest's own checks afterwards cannot
// be failed.
struct Arm {
  explicit Arm(int n) { allocations_until_failure = n; }
  ~Arm() { allocations_until_failure = -1; }
};

struct MemoryCase {
  const char *name;
  int strategy;
  std::size_t window;
};

class InflateOutOfMemory : public ::testing::TestWithParam<MemoryCase> {};

TEST_P(InflateOutOfMemory, EveryFailedAllocationGivesResultFourUntilItSucceeds) {
  const Bytes original = inflate_test::random_bytes(70000, 3, 12);
  const Bytes stream = inflate_test::zlib_deflate(original, 6, GetParam().strategy);
  std::vector<std::uint8_t> window(GetParam().window);
  int failures = 0;
  // n = 1 fails the first allocation, n = 2 the second, and so on until the entry decodes. A fresh
  // cache each round makes the fixed tables be built again.
  for (int n = 1; n < 50; ++n) {
    untorvik32::FixedTableCache cache;
    VectorInput input(stream);
    RecordingOutput output;
    std::int16_t result;
    {
      Arm arm(n);
      result = untorvik32::inflate_entry(input, output, window, cache);
    }
    if (result == 0) {
      EXPECT_TRUE(output.data == original);
      break;
    }
    EXPECT_EQ(result, 4) << "failing allocation " << n;
    // After a failure the cache must hold no tables, half-built or otherwise.
    EXPECT_EQ(cache.tables, nullptr);
    ++failures;
  }
  EXPECT_GT(failures, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, InflateOutOfMemory,
                         ::testing::Values(MemoryCase{"DynamicTables", Z_DEFAULT_STRATEGY, untorvik32::inflate_window_size},
                                           MemoryCase{"FixedTables", Z_FIXED, untorvik32::inflate_window_size},
                                           MemoryCase{"OwnWindow", Z_DEFAULT_STRATEGY, 100}),
                         [](const auto &info) { return info.param.name; });

// Lengths 1..14 plus two 15s give a Kraft sum of (1 - 2^-14) + 2·2^-15 = 1, so the set is
// complete. With a root width of 3 these long codes need nested sub-tables.
TEST(BuildDecodeTableOutOfMemory, ReleasesEverythingAndReportsFour) {
  // Long codes force several sub-tables: a failure can hit any of them.
  std::vector<std::uint8_t> lengths;
  for (unsigned l = 1; l <= 14; ++l) lengths.push_back(static_cast<std::uint8_t>(l));
  lengths.push_back(15);
  lengths.push_back(15);
  int failures = 0;
  for (int n = 1; n < 100; ++n) {
    untorvik32::DecodeTable table;
    unsigned width = 3;
    int result;
    {
      Arm arm(n);
      result = untorvik32::build_decode_table(lengths.data(), static_cast<unsigned>(lengths.size()),
                                              static_cast<unsigned>(lengths.size()), nullptr, nullptr, table, width);
    }
    if (result == 0) {
      EXPECT_NE(table.root(), nullptr);
      break;
    }
    EXPECT_EQ(result, 4);
    EXPECT_EQ(table.root(), nullptr);
    ++failures;
  }
  // More than two failures means the build made at least three allocations before succeeding.
  EXPECT_GT(failures, 2);
}

}  // namespace
