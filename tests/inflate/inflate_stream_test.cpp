// Inflate on small hand-built streams: every result code with the smallest
// stream that causes it, the accepted edge cases of the code sets, and the
// invalid distances and codes that must end an entry instead of reading junk.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "inflate_test_support.h"

namespace {

using inflate_test::BitWriter;
using inflate_test::Bytes;
using inflate_test::DynamicCodes;
using inflate_test::run_inflate;
using inflate_test::write_dynamic_header;

// A complete literal/length set of 286 codes: 'a' 1 bit, 'b' 2 bits, the end
// code and lengths 3, 4 and 258 (symbols 257, 258, 285) 4 bits each.
std::vector<std::uint8_t> small_litlen() {
  // Each entry is one code length, indexed by symbol. With 286 entries the header's literal/length
  // count field is 29. The set is complete: 1/2 + 1/4 + 4/16 = 1.
  std::vector<std::uint8_t> lengths(286, 0);
  lengths['a'] = 1;
  lengths['b'] = 2;
  lengths[256] = 4;
  lengths[257] = 4;
  lengths[258] = 4;
  lengths[285] = 4;
  return lengths;
}

// A complete set of all 288 codes, 286 and 287 among them.
std::vector<std::uint8_t> all_litlen() {
  // With 288 entries the count field is 31, the most its five bits can hold. The set stays
  // complete: 1/2 + 1/4 + 2/16 + 4/32 = 1.
  std::vector<std::uint8_t> lengths(288, 0);
  lengths['a'] = 1;
  lengths['b'] = 2;
  lengths[256] = 4;
  lengths[257] = 4;
  lengths[258] = 5;
  lengths[285] = 5;
  lengths[286] = 5;
  lengths[287] = 5;
  return lengths;
}

// Complete sets reaching 15 bits, so codes go through sub-tables: literals
// 'a'..'k' of 1..12 bits (256 has 4), lengths 3, 4 and 258 of 13, 14 and 15
// bits, and code 286 of 15 bits; distance symbols 0..13 of 1..14 bits, 14 and
// 30 of 15 bits.
std::vector<std::uint8_t> long_litlen() {
  // The fifteen symbols take lengths 1..15 in the order listed, and the second 15-bit code closes
  // the set: 1/2 + ... + 1/2^15 + 1/2^15 = 1. With 287 entries the count field is 30.
  std::vector<std::uint8_t> lengths(287, 0);
  const unsigned symbols[] = {'a', 'b', 'c', 256, 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 257, 258, 285};
  for (unsigned i = 0; i < 15; ++i) lengths[symbols[i]] = static_cast<std::uint8_t>(i + 1);
  lengths[286] = 15;
  return lengths;
}

// With 31 entries the distance count field is 30. Lengths 1..14 leave 1/2^14 unused, which the two
// 15-bit codes fill exactly.
std::vector<std::uint8_t> long_distances() {
  std::vector<std::uint8_t> lengths(31, 0);
  for (unsigned s = 0; s < 14; ++s) lengths[s] = static_cast<std::uint8_t>(s + 1);
  lengths[14] = 15;
  lengths[30] = 15;
  return lengths;
}

// "ab" twenty times and the long literals 'j' 'k', as the start of the
// long-code streams.
void forty_and_long_literals(BitWriter &w, const DynamicCodes &c) {
  // The forty bytes of history let a later match reach back 30 bytes without leaving the entry.
  // 'j' and 'k' take 11 and 12 bits.
  for (int i = 0; i < 20; ++i) {
    c.symbol(w, 'a');
    c.symbol(w, 'b');
  }
  c.symbol(w, 'j');
  c.symbol(w, 'k');
}

// This is the expected output for the first forty symbols written by forty_and_long_literals.
std::string ab_twenty_times() {
  std::string out;
  for (int i = 0; i < 20; ++i) out += "ab";
  return out;
}

// build runs again for every test run, so each run gets its own bytes. result holds
// inflate_entry's code as returned.
struct StreamCase {
  std::string name;
  std::function<Bytes()> build;
  std::int16_t result;
  std::string output;  // checked when the result is 0
  bool cut_short = false;  // the data ends inside the stream: bytes added after it would change it
};

// gtest prints a failing parameter through this operator, so the report shows the case name
// instead of the lambda.
std::ostream &operator<<(std::ostream &os, const StreamCase &c) { return os << c.name; }

// The last-block flag 1 and block type 1 (fixed codes) are written least significant bit first,
// ahead of the body.
Bytes fixed_stream(const std::function<void(BitWriter &)> &body) {
  BitWriter w;
  w.bits(1, 1).bits(1, 2);
  body(w);
  return w.finish();
}

// The header is always written as the last block. DynamicCodes is built from the same lengths the
// header declares, so the body's codes match what the decoder rebuilds.
Bytes dynamic_stream(const std::vector<std::uint8_t> &litlen, const std::vector<std::uint8_t> &distance,
                     const std::function<void(BitWriter &, const DynamicCodes &)> &body) {
  BitWriter w;
  write_dynamic_header(w, true, litlen, distance);
  DynamicCodes codes(litlen, distance);
  body(w, codes);
  return w.finish();
}

const std::vector<StreamCase> &stream_cases() {
  // The table is a function-local static, built on first use. All three suites share it.
  static const std::vector<StreamCase> cases = {
      {"EmptyInputIsData", [] { return Bytes{}; }, 1, "", true},
      {"BlockTypeThree", [] { return BitWriter().bits(1, 1).bits(3, 2).finish(); }, 2, ""},
      {"StoredLengthWithoutComplement",
       [] {
         BitWriter w;
         // NLEN must be the one's complement of LEN (0xFFFC for 3). Zero fails the check before
         // any of the three bytes is copied.
         w.bits(1, 1).bits(0, 2).align().bits(3, 16).bits(0x0000, 16).byte('x').byte('y').byte('z');
         return w.finish();
       },
       1, ""},
      {"StoredBlockCopiesBytes",
       [] {
         BitWriter w;
         // This first block is not the last one. LEN 2 with NLEN 0xFFFD is a valid pair, and align
         // pads the three header bits to a byte boundary.
         w.bits(0, 1).bits(0, 2).align().bits(2, 16).bits(0xFFFD, 16).byte('h').byte('i');
         // A final stored block of length zero ends the stream, so the output is just "hi".
         w.bits(1, 1).bits(0, 2).align().bits(0, 16).bits(0xFFFF, 16);
         return w.finish();
       },
       0, "hi"},
      {"StoredBlockCutShort",
       [] {
         BitWriter w;
         // The LEN/NLEN pair is valid, but only one of its ten bytes follows. The result comes
         // from running out of data.
         w.bits(1, 1).bits(0, 2).align().bits(10, 16).bits(0xFFF5, 16).byte('x');
         return w.finish();
       },
       1, "", true},
      {"StoredHeaderCutShort", [] { return BitWriter().bits(1, 1).bits(0, 2).align().bits(10, 16).finish(); }, 1, "", true},
      {"FixedLiteralsAndEnd",
       [] {
         // In the fixed code 'o' and 'k' take 8 bits each and 256 takes 7. The 23 bits round up to
         // three bytes.
         return fixed_stream([](BitWriter &w) { w.fixed_symbol('o').fixed_symbol('k').fixed_symbol(256); });
       },
       0, "ok"},
      {"FixedLengthCode286IsInvalid",
       [] { return fixed_stream([](BitWriter &w) { w.fixed_symbol('a').fixed_symbol(286).bits(0, 16); }); }, 1, ""},
      {"FixedLengthCode287IsInvalid",
       [] { return fixed_stream([](BitWriter &w) { w.fixed_symbol('a').fixed_symbol(287).bits(0, 16); }); }, 1, ""},
      {"FixedDistanceCode30IsInvalid",
       [] {
         // Length 3 is followed by the fixed 5-bit distance code 30. The sixteen zero bits after
         // it keep the failure on the code itself, not on running out of data.
         return fixed_stream([](BitWriter &w) { w.fixed_symbol('a').fixed_symbol(257).code(30, 5).bits(0, 16); });
       },
       1, ""},
      {"FixedDistanceCode31IsInvalid",
       [] {
         // This matches the code-30 case, but with distance code 31.
         return fixed_stream([](BitWriter &w) { w.fixed_symbol('a').fixed_symbol(257).code(31, 5).bits(0, 16); });
       },
       1, ""},
      {"MatchBeforeAnyOutputIsInvalid",
       [] { return fixed_stream([](BitWriter &w) { w.fixed_symbol(257).code(0, 5).fixed_symbol(256); }); }, 1, ""},
      {"DistanceBeforeEntryStartIsInvalid",
       [] {
         // 'a' 'b' then length 3 at distance 3 (code 2): one byte before the entry.
         return fixed_stream(
             [](BitWriter &w) { w.fixed_symbol('a').fixed_symbol('b').fixed_symbol(257).code(2, 5).fixed_symbol(256); });
       },
       1, ""},
      {"DistanceToEntryStartIsValid",
       [] {
         // Distance code 1 is distance 2, which lands exactly on 'a', the first byte of the entry.
         // The three copied bytes overlap the bytes being written: "aba".
         return fixed_stream(
             [](BitWriter &w) { w.fixed_symbol('a').fixed_symbol('b').fixed_symbol(257).code(1, 5).fixed_symbol(256); });
       },
       0, "ababa"},
      {"Length258AtDistance1RepeatsTheByte",
       [] {
         // Symbol 285 is length 258, and distance code 0 is distance 1. One 'q' is therefore
         // repeated 258 times, 259 bytes in all.
         return fixed_stream(
             [](BitWriter &w) { w.fixed_symbol('q').fixed_symbol(285).code(0, 5).fixed_symbol(256); });
       },
       0, std::string(259, 'q')},
      {"FixedBlockCutShort", [] { return fixed_stream([](BitWriter &w) { w.fixed_symbol('a').bits(1, 3); }); }, 1, "", true},
      {"DynamicBlockDecodes",
       [] {
         // Two 1-bit distance codes form a complete set. Symbol 0 is distance 1 and symbol 1 is
         // distance 2.
         std::vector<std::uint8_t> distance = {1, 1};
         return dynamic_stream(small_litlen(), distance, [](BitWriter &w, const DynamicCodes &c) {
           c.symbol(w, 'a');
           c.symbol(w, 'b');
           c.symbol(w, 257);  // length 3
           c.distance(w, 1);  // distance 2
           c.symbol(w, 256);
         });
       },
       0, "ababa"},
      {"IncompleteLiteralLengthSet",
       [] {
         auto litlen = small_litlen();
         // Dropping one 4-bit code leaves 15/16 of the code space used, an incomplete set.
         litlen[285] = 0;
         return dynamic_stream(litlen, {1, 1}, [](BitWriter &w, const DynamicCodes &c) { c.symbol(w, 256); });
       },
       1, ""},
      {"OverSubscribedLiteralLengthSet",
       [] {
         auto litlen = small_litlen();
         // An extra 1-bit code makes 1/2 + 1/2 + 1/4 + 4/16 > 1. The table expects 2 for this, the
         // same as for block type three.
         litlen['c'] = 1;
         return dynamic_stream(litlen, {1, 1}, [](BitWriter &w, const DynamicCodes &) { w.bits(0, 16); });
       },
       2, ""},
      {"EmptyLiteralLengthSet",
       [] {
         // HLIT is 0 and all 257 lengths are zero, so the set has no end-of-block code.
         return dynamic_stream(std::vector<std::uint8_t>(257, 0), {1, 1},
                               [](BitWriter &w, const DynamicCodes &) { w.bits(0, 16); });
       },
       1, ""},
      {"EmptyLiteralLengthSetWithOverSubscribedDistances",
       [] {
         // With both faults present, the table expects the over-subscribed distance set's 2, not
         // the empty set's 1.
         return dynamic_stream(std::vector<std::uint8_t>(257, 0), {1, 1, 1},
                               [](BitWriter &w, const DynamicCodes &) { w.bits(0, 16); });
       },
       2, ""},
      {"LoneEndOfBlockCodeOfOneBit",
       [] {
         std::vector<std::uint8_t> litlen(257, 0);
         // A single 1-bit code fills only half the space. It is still accepted when it is the only
         // code.
         litlen[256] = 1;
         // The distance list {0} has one entry of length zero, an empty distance set.
         return dynamic_stream(litlen, {0}, [](BitWriter &w, const DynamicCodes &c) { c.symbol(w, 256); });
       },
       0, ""},
      {"UnusedHalfOfOneBitSetIsInvalid",
       [] {
         std::vector<std::uint8_t> litlen(257, 0);
         litlen[256] = 1;
         // Code 1 is the unassigned half of the lone 1-bit set. Reading it must fail, even though
         // eight more bits follow.
         return dynamic_stream(litlen, {0}, [](BitWriter &w, const DynamicCodes &) { w.code(1, 1).bits(0, 8); });
       },
       1, ""},
      {"OverSubscribedDistanceSet",
       [] {
         // The over-subscribed distances are rejected while the header is read, even though the
         // body never uses a distance.
         return dynamic_stream(small_litlen(), {1, 1, 1}, [](BitWriter &w, const DynamicCodes &c) {
           c.symbol(w, 'a');
           c.symbol(w, 256);
         });
       },
       2, ""},
      {"EmptyDistanceSetWithLiteralsOnly",
       [] {
         // An empty distance set is accepted as long as no length symbol appears.
         return dynamic_stream(small_litlen(), {0}, [](BitWriter &w, const DynamicCodes &c) {
           c.symbol(w, 'b');
           c.symbol(w, 'a');
           c.symbol(w, 256);
         });
       },
       0, "ba"},
      {"MatchWithEmptyDistanceSet",
       [] {
         return dynamic_stream(small_litlen(), {0}, [](BitWriter &w, const DynamicCodes &c) {
           c.symbol(w, 'a');
           // The length code needs a distance that the empty set cannot give. The zero bits after
           // it keep the data from running out.
           c.symbol(w, 257);
           w.bits(0, 16);
         });
       },
       1, ""},
      {"SingleDistanceCodeIsAccepted",
       [] {
         std::vector<std::uint8_t> distance(1, 1);  // distance 1 only, one code of one bit
         return dynamic_stream(small_litlen(), distance, [](BitWriter &w, const DynamicCodes &c) {
           c.symbol(w, 'b');
           c.symbol(w, 257);
           // Symbol 0 is distance 1, so length 3 repeats 'b' three more times.
           c.distance(w, 0);
           c.symbol(w, 256);
         });
       },
       0, "bbbb"},
      {"IncompleteDistanceSetWithLongerCodes",
       [] {
         // Three 2-bit codes use 3/4 of the space. The set is incomplete but accepted. Canonical
         // order gives symbol 1 the code 01, distance 2.
         std::vector<std::uint8_t> distance = {2, 2, 2};
         return dynamic_stream(small_litlen(), distance, [](BitWriter &w, const DynamicCodes &c) {
           c.symbol(w, 'a');
           c.symbol(w, 'b');
           c.symbol(w, 257);
           c.distance(w, 1);
           c.symbol(w, 256);
         });
       },
       0, "ababa"},
      {"UnusedCodeOfIncompleteDistanceSet",
       [] {
         std::vector<std::uint8_t> distance = {2, 2, 2};
         return dynamic_stream(small_litlen(), distance, [](BitWriter &w, const DynamicCodes &c) {
           c.symbol(w, 'a');
           c.symbol(w, 257);
           // Code 11 is the quarter left unassigned by the three 2-bit codes, so it must fail.
           w.code(3, 2).bits(0, 16);
         });
       },
       1, ""},
      {"AllLengthAndDistanceCodesDeclared",
       [] {
         const auto litlen = all_litlen();
         // Thirty-two 5-bit codes make HDIST 31, a complete set. Codes 30 and 31 may be declared
         // as long as they are never used.
         std::vector<std::uint8_t> distance(32, 5);
         return dynamic_stream(litlen, distance, [](BitWriter &w, const DynamicCodes &c) {
           c.symbol(w, 'a');
           c.symbol(w, 257);
           // Distance code 0 is distance 1, so length 3 after 'a' gives "aaaa".
           c.distance(w, 0);
           c.symbol(w, 256);
         });
       },
       0, "aaaa"},
      {"LengthCode286Used",
       [] {
         const auto litlen = all_litlen();
         return dynamic_stream(litlen, std::vector<std::uint8_t>(32, 5), [](BitWriter &w, const DynamicCodes &c) {
           c.symbol(w, 'a');
           // Symbol 286 has a 5-bit code in the set but no length meaning. The table expects 1.
           c.symbol(w, 286);
           w.bits(0, 16);
         });
       },
       1, ""},
      {"DistanceCode30Used",
       [] {
         const auto litlen = all_litlen();
         return dynamic_stream(litlen, std::vector<std::uint8_t>(32, 5), [](BitWriter &w, const DynamicCodes &c) {
           c.symbol(w, 'a');
           c.symbol(w, 257);
           // Distance code 30 is declared but has no distance meaning, so it must end the entry.
           c.distance(w, 30);
           w.bits(0, 16);
         });
       },
       1, ""},
      {"DistanceCode31Used",
       [] {
         const auto litlen = all_litlen();
         return dynamic_stream(litlen, std::vector<std::uint8_t>(32, 5), [](BitWriter &w, const DynamicCodes &c) {
           c.symbol(w, 'a');
           c.symbol(w, 257);
           // Distance code 31 is treated the same way as code 30.
           c.distance(w, 31);
           w.bits(0, 16);
         });
       },
       1, ""},
      {"LongCodesThroughSubTables",
       [] {
         // The long codes (11 to 15 bits) go through sub-tables. The expected output is traced
         // step by step: "jkj" copied from two back, then "baba" from 30 back, since byte 15 of
         // the forty is 'b'.
         return dynamic_stream(long_litlen(), long_distances(), [](BitWriter &w, const DynamicCodes &c) {
           forty_and_long_literals(w, c);
           c.symbol(w, 257);  // length 3, distance 2
           c.distance(w, 1);
           c.symbol(w, 258);  // length 4, distance 30 (a 10-bit code, 25, and 3 extra bits, 5)
           c.distance(w, 9);
           // Extra bits go least significant bit first: base 25 + 5 = 30.
           w.bits(5, 3);
           c.symbol(w, 285);  // length 258, distance 1
           c.distance(w, 0);
           c.symbol(w, 256);
         });
       },
       0, ab_twenty_times() + "jkjkj" + "baba" + std::string(258, 'a')},
      {"LongLengthCode286IsInvalid",
       [] {
         return dynamic_stream(long_litlen(), long_distances(), [](BitWriter &w, const DynamicCodes &c) {
           forty_and_long_literals(w, c);
           // Symbol 286 here takes the full 15 bits, so the rejection has to happen inside a
           // sub-table.
           c.symbol(w, 286);
           w.bits(0, 16);
         });
       },
       1, ""},
      {"LongDistanceCode30IsInvalid",
       [] {
         return dynamic_stream(long_litlen(), long_distances(), [](BitWriter &w, const DynamicCodes &c) {
           forty_and_long_literals(w, c);
           c.symbol(w, 257);
           // Distance code 30 has a 15-bit code here, so this tests rejection in the sub-table
           // path for distances.
           c.distance(w, 30);
           w.bits(0, 16);
         });
       },
       1, ""},
      {"CodeLengthSetOverSubscribed",
       [] {
         BitWriter w;
         // The header declares 257 literal/length codes, 1 distance code, and HCLEN 0, meaning
         // four code-length lengths (for 16, 17, 18 and 0).
         w.bits(1, 1).bits(2, 2).bits(0, 5).bits(0, 5).bits(0, 4);
         // Three 1-bit codes give 3/2 > 1. The table expects 2, like the other over-subscribed
         // sets.
         w.bits(1, 3).bits(1, 3).bits(1, 3).bits(0, 3);  // 16, 17, 18 one bit each
         w.bits(0, 16);
         return w.finish();
       },
       2, ""},
      {"CodeLengthSetIncomplete",
       [] {
         BitWriter w;
         w.bits(1, 1).bits(2, 2).bits(0, 5).bits(0, 5).bits(0, 4);
         // Three 2-bit codes fill only 3/4 of the space.
         w.bits(2, 3).bits(2, 3).bits(2, 3).bits(0, 3);  // three codes of two bits
         w.bits(0, 16);
         return w.finish();
       },
       1, ""},
      {"CodeLengthSetEmpty",
       [] {
         BitWriter w;
         // Twelve zero bits are four lengths of 0, so the code-length code has no codes at all.
         w.bits(1, 1).bits(2, 2).bits(0, 5).bits(0, 5).bits(0, 4).bits(0, 12);
         w.bits(0, 16);
         return w.finish();
       },
       1, ""},
      {"CodeLengthRunPastTheEnd",
       [] {
         // 258 lengths wanted: two runs of 138 zeros overrun them.
         BitWriter w;
         w.bits(1, 1).bits(2, 2).bits(0, 5).bits(0, 5).bits(0, 4);
         // The four 3-bit lengths go in the order 16, 17, 18, 0. Canonical order then gives symbol
         // 0 the code 0 and symbol 18 the code 1.
         w.bits(0, 3).bits(0, 3).bits(1, 3).bits(1, 3);  // 16: 0, 17: 0, 18: 1 bit, 0: 1 bit
         // Each time, symbol 18 with 127 in its seven extra bits means 11 + 127 = 138 zeros. Two
         // of them make 276, past the 257 + 1 = 258 lengths needed.
         w.code(1, 1).bits(127, 7).code(1, 1).bits(127, 7);
         w.bits(0, 16);
         return w.finish();
       },
       1, ""},
      {"RepeatAtStartRepeatsZero",
       [] {
         // The first code-length symbol is 16: it repeats a length of 0.
         const auto litlen = small_litlen();
         BitWriter w;
         // HLIT is 286 - 257 = 29, HDIST is 0 (one code), and HCLEN is 15, so all 19 code-length
         // lengths follow.
         w.bits(1, 1).bits(2, 2).bits(static_cast<std::uint32_t>(litlen.size() - 257), 5).bits(0, 5).bits(19 - 4, 4);
         static const unsigned order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
         std::vector<std::uint8_t> pre(19, 0);
         for (unsigned s = 1; s < 16; ++s) pre[s] = 4;
         // Fifteen 4-bit codes and two 5-bit codes fill the space exactly: 15/16 + 2/32 = 1.
         pre[0] = pre[16] = 5;
         for (unsigned symbol : order) w.bits(pre[symbol], 3);
         const auto pre_codes = inflate_test::canonical_codes(pre);
         // The two extra bits are 0, so the repeat count is 3. With no earlier length to repeat,
         // symbols 0, 1 and 2 get length 0, as small_litlen has them.
         w.code(pre_codes[16], 5).bits(0, 2);  // lengths 0, 1, 2: zero
         // Every other length, zeros included, is sent as its own symbol. Zeros use symbol 0's
         // 5-bit code.
         for (std::size_t s = 3; s < litlen.size(); ++s) w.code(pre_codes[litlen[s]], pre[litlen[s]]);
         // This symbol is code-length 1, so the single distance code has length 1, matching the
         // DynamicCodes built next.
         w.code(pre_codes[1], 4);  // distance: one code of one bit
         const DynamicCodes c(litlen, {1});
         c.symbol(w, 'b');
         c.symbol(w, 256);
         return w.finish();
       },
       0, "b"},
  };
  // The cases are returned by reference to the static. ValuesIn copies them into each suite.
  return cases;
}

class InflateStream : public ::testing::TestWithParam<StreamCase> {};

TEST_P(InflateStream, GivesTheExpectedResultAndBytes) {
  // The stream is built once and shared by both spans, so each span decodes the same bytes.
  const Bytes stream = GetParam().build();
  // Whole, and one byte per span (the careful path at every step).
  for (std::size_t span : {std::size_t{65536}, std::size_t{1}}) {
    // With a span of 65536, each case arrives in one refill. With a span of 1, every bit must be
    // gathered across refills.
    const auto run = run_inflate(stream, span);
    EXPECT_EQ(run.result, GetParam().result) << "span " << span;
    if (GetParam().result == 0) {
      EXPECT_EQ(std::string(run.data.begin(), run.data.end()), GetParam().output) << "span " << span;
      // On success every byte is taken, including the final partly used byte, and no trailing byte
      // is left.
      EXPECT_EQ(run.consumed, stream.size()) << "span " << span;
    } else {
      // The table's failing cases all expect that nothing is handed out.
      EXPECT_TRUE(run.data.empty()) << "span " << span;
    }
  }
}

// The streams that end where their data ends, with plenty of input behind
// them, so the wide loop decodes them.
class InflateStreamWithTrailingBytes : public ::testing::TestWithParam<StreamCase> {};

// The cut_short streams are left out: the 64 appended bytes would be read as their missing part
// and change the result.
std::vector<StreamCase> whole_stream_cases() {
  std::vector<StreamCase> whole;
  for (const auto &c : stream_cases())
    if (!c.cut_short) whole.push_back(c);
  return whole;
}

TEST_P(InflateStreamWithTrailingBytes, GivesTheSameResult) {
  Bytes stream = GetParam().build();
  const std::size_t size = stream.size();
  // 0xA5 is filler that decoding never reaches in a finished stream. Any of it that was fetched
  // must be given back.
  stream.resize(size + 64, 0xA5);
  const auto run = run_inflate(stream);
  EXPECT_EQ(run.result, GetParam().result);
  if (GetParam().result == 0) {
    EXPECT_EQ(std::string(run.data.begin(), run.data.end()), GetParam().output);
    // Taking exactly the original size shows that read-ahead bytes past the end code were returned
    // through give_back.
    EXPECT_EQ(run.consumed, size);
  }
}

// Whatever the spans, the same bytes give the same result and hand-outs, and
// leave the same count taken, failures included: a failing symbol takes no
// bits (a distance too far back takes its match's), both in the wide loop and
// on the careful path. Trailing bytes let the wide loop decode the streams.
class InflateStreamInAnySpans : public ::testing::TestWithParam<StreamCase> {};

TEST_P(InflateStreamInAnySpans, TakesTheSameBytes) {
  // This suite uses every case, cut_short ones included. The appended bytes just become more
  // input, and only agreement between spans is checked.
  Bytes stream = GetParam().build();
  stream.resize(stream.size() + 64, 0xA5);
  // The span-1 run serves as the reference that the larger spans must match.
  const auto careful = run_inflate(stream, 1);
  for (std::size_t span : {std::size_t{5}, std::size_t{30}, std::size_t{65536}}) {
    const auto run = run_inflate(stream, span);
    EXPECT_EQ(run.result, careful.result) << "span " << span;
    // Comparing data, result and consumed count together catches both a different failure point
    // and bits taken differently.
    EXPECT_EQ(run.data, careful.data) << "span " << span;
    EXPECT_EQ(run.consumed, careful.consumed) << "span " << span;
  }
}

// Each test is named after its case's name field, so those names must be unique and valid as
// identifiers.
INSTANTIATE_TEST_SUITE_P(Crafted, InflateStream, ::testing::ValuesIn(stream_cases()),
                         [](const auto &info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(Crafted, InflateStreamInAnySpans, ::testing::ValuesIn(stream_cases()),
                         [](const auto &info) { return info.param.name; });
// Only this suite uses the filtered list from whole_stream_cases.
INSTANTIATE_TEST_SUITE_P(Crafted, InflateStreamWithTrailingBytes, ::testing::ValuesIn(whole_stream_cases()),
                         [](const auto &info) { return info.param.name; });

}  // namespace

namespace {

// zlib's raw inflate of a whole stream, or nothing when it fails.
std::optional<Bytes> zlib_inflate(const Bytes &stream) {
  z_stream z{};
  // A window bits value of -15 selects raw Deflate with no zlib header, matching the streams built
  // here.
  if (inflateInit2(&z, -15) != Z_OK) return std::nullopt;
  // A single Z_FINISH call cannot finish a stream whose output exceeds these 65536 bytes. Such a
  // stream gives nullopt.
  Bytes out(1 << 16);
  z.next_in = const_cast<Bytef *>(stream.data());
  z.avail_in = static_cast<uInt>(stream.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  const int status = inflate(&z, Z_FINISH);
  // The zlib state is freed before the status is checked, so it is released on both the failing
  // and the succeeding path.
  inflateEnd(&z);
  if (status != Z_STREAM_END) return std::nullopt;
  out.resize(z.total_out);
  return out;
}

// A distance table six bits wide and a one-bit end code: a last match with a
// one-bit distance code leaves fewer bits in the data than a full-width
// lookup would take. Codes need only their own bits.
TEST(InflateStreamEnd, CodesEndingInsideALookupWidthDecode) {
  // A 1-bit end code plus 2-bit codes for 'a' and length 3 fill the set exactly: 1/2 + 1/4 + 1/4.
  std::vector<std::uint8_t> litlen(258, 0);
  litlen[256] = 1;
  litlen['a'] = 2;
  litlen[257] = 2;
  // The distance set is complete (1/2 + ... + 1/32 + 2/64), and its longest code is six bits.
  // Distance code 0 is one bit long.
  const std::vector<std::uint8_t> distance = {1, 2, 3, 4, 5, 6, 6};
  int short_tails = 0;
  // Each extra literal moves the end by two bits, so the padding of the final byte cycles through
  // several widths.
  for (int literals = 1; literals <= 8; ++literals) {
    BitWriter w;
    write_dynamic_header(w, true, litlen, distance);
    const DynamicCodes c(litlen, distance);
    for (int i = 0; i < literals; ++i) c.symbol(w, 'a');
    c.symbol(w, 257);
    const std::size_t distance_start = w.bit_count();
    c.distance(w, 0);
    c.symbol(w, 256);
    const Bytes stream = w.finish();
    // This counts the bits from the distance code to the end of the data. With two literals the
    // distance starts at bit 1140 and the data ends at 1144, a tail of four bits.
    if (stream.size() * 8 - distance_start < 6) ++short_tails;

    const std::string expected(static_cast<std::size_t>(literals) + 3, 'a');
    // A span of 1 makes each byte a separate refill, so the last codes are decoded with no bytes
    // left to fetch.
    const auto run = run_inflate(stream, 1);
    EXPECT_EQ(run.result, 0) << literals << " literals";
    EXPECT_EQ(std::string(run.data.begin(), run.data.end()), expected);
    const auto peer = zlib_inflate(stream);
    ASSERT_TRUE(peer.has_value());
    EXPECT_EQ(std::string(peer->begin(), peer->end()), expected);
  }
  // At least one literal count must have produced a tail shorter than six bits, or the test would
  // not have covered the short-tail case.
  EXPECT_GT(short_tails, 0);
}

}  // namespace
