// The test helper's raw LZMA/LZMA2 streams decode back with liblzma, with
// the property bytes 7z stores.
#include <gtest/gtest.h>
#include <lzma.h>

#include "LzmaStreams.h"

using namespace selvane::test;

namespace {

// Raw streams carry no header, so the filter list has to supply all the settings. The whole input
// is given in one call and the result is cut to what was really produced.
std::string RawDecode(const lzma_filter *filters, const std::string &packed, size_t size) {
  lzma_stream strm = LZMA_STREAM_INIT;
  EXPECT_EQ(lzma_raw_decoder(&strm, filters), LZMA_OK);
  // The 16 spare bytes let a decoder that produces too much show it, as the longer result then
  // differs from the expected data.
  std::string out(size + 16, '\0');
  strm.next_in = reinterpret_cast<const uint8_t *>(packed.data());
  strm.avail_in = packed.size();
  strm.next_out = reinterpret_cast<uint8_t *>(&out[0]);
  strm.avail_out = out.size();
  const lzma_ret ret = lzma_code(&strm, LZMA_FINISH);
  out.resize(out.size() - strm.avail_out);
  lzma_end(&strm);
  // A stream that decodes without reporting its end is accepted here as well; the caller's
  // comparison of the contents decides.
  EXPECT_TRUE(ret == LZMA_STREAM_END || ret == LZMA_OK) << ret;
  return out;
}

std::string Sample() {
  std::string s;
  // The numbers repeat after 1000 lines, so the data contains matches both near and far.
  for (int i = 0; i < 5000; i++) s += "line " + std::to_string(i * 7919 % 1000) + "\n";
  return s;
}

TEST(LzmaStreams, RawLzmaDecodesWithAndWithoutEndMarker) {
  const std::string data = Sample();
  for (bool endMarker : {false, true}) {
    const EncodedStream e = EncodeRawLzma(data, endMarker, 1 << 16);
    ASSERT_EQ(e.props.size(), 5u);
    // The byte packs the three settings as (2 * 5 + 0) * 9 + 3 = 93, which is 0x5D.
    EXPECT_EQ(e.props[0], 0x5D); // lc 3, lp 0, pb 2
    EXPECT_EQ(e.props[3], 1);    // 64 KiB dictionary, little-endian
    lzma_options_lzma opt{};
    // The preset function returns true on failure. It fills the whole structure, so the fields
    // below have to be set after it.
    ASSERT_FALSE(lzma_lzma_preset(&opt, 6));
    opt.dict_size = 1 << 16;
    // Lets the same settings decode streams with and without an end marker. Without one, the size
    // given below tells the decoder where to stop.
    opt.ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
    opt.ext_size_low = static_cast<uint32_t>(data.size());
    opt.ext_size_high = 0;
    const lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &opt}, {LZMA_VLI_UNKNOWN, nullptr}};
    EXPECT_EQ(RawDecode(filters, e.packed, data.size()), data) << endMarker;
  }
}

TEST(LzmaStreams, RawLzma2DecodesAndNamesItsDictionary) {
  const std::string data = Sample();
  const EncodedStream e = EncodeRawLzma2(data, 3 << 20);
  ASSERT_EQ(e.props.size(), 1u);
  // An odd value selects the factor 3: 19 / 2 + 11 = 20, and 3 << 20 is the requested dictionary
  // size.
  EXPECT_EQ(e.props[0], 19); // 3 MiB = (2 | 1) << (9 + 11)
  EXPECT_EQ(static_cast<uint8_t>(e.packed.back()), 0); // end chunk
  lzma_options_lzma opt{};
  opt.dict_size = 3 << 20;
  const lzma_filter filters[] = {{LZMA_FILTER_LZMA2, &opt}, {LZMA_VLI_UNKNOWN, nullptr}};
  EXPECT_EQ(RawDecode(filters, e.packed, data.size()), data);
}

} // namespace
