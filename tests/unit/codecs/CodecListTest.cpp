// Every built-in row creates the kind of coder the table promises.
#include <gtest/gtest.h>

#include "codecs/CodecTable.h"
#include "codecs/FilterCoder.h"

using namespace selvane;

// Asks CreateMethodCoder for a decoder for each listed method id and checks the shape of what it
// returns: filter or not, how many streams, and which of the two coder pointers is set. A method
// with one stream fills coder, one with several fills coder2, and never both. Filters must arrive
// already wrapped in a CFilterCoder.
TEST(CodecList, EveryRowCreatesItsDecoderKind) {
  struct Row {
    uint64_t id;
    bool filter;
    uint32_t streams;
  };
  const Row rows[] = {
      {0x0303011B, false, 4}, {0x03030103, true, 1}, {0x03030205, true, 1}, {0x03030401, true, 1},
      {0x03030501, true, 1},  {0x03030701, true, 1}, {0x03030805, true, 1}, {0x00, false, 1},
      {0x03, true, 1},        {0x21, false, 1},      {0x030101, false, 1},  {0x030401, false, 1},
      {0x06F10701, true, 1},
      {0x040202, false, 1},
      {0x0A, true, 1},
      {0x0B, true, 1},
      {0x040108, false, 1},
      {0x040109, false, 1},
  };
  for (const Row &row : rows) {
    MethodCoder created;
    ASSERT_EQ(CreateMethodCoder(row.id, false, created), kOk) << std::hex << row.id;
    EXPECT_EQ(created.isFilter, row.filter) << std::hex << row.id;
    EXPECT_EQ(created.numStreams, row.streams) << std::hex << row.id;
    EXPECT_EQ(bool(created.coder2), row.streams > 1) << std::hex << row.id;
    EXPECT_EQ(bool(created.coder), row.streams == 1) << std::hex << row.id;
    if (row.filter) {
      EXPECT_NE(dynamic_cast<CFilterCoder *>(created.coder.get()), nullptr) << std::hex << row.id;
    }
  }
  // Only 7zAES takes a password, through its filter coder.
  MethodCoder aes, delta;
  // Both are filter coders, so the differing answers show that the wrapper offers the password
  // interface according to the filter inside it.
  CreateMethodCoder(0x06F10701, false, aes);
  CreateMethodCoder(0x03, false, delta);
  CMyComPtr<ICryptoSetPassword> password;
  EXPECT_EQ(aes.coder.QueryInterface(password), kOk);
  EXPECT_EQ(delta.coder.QueryInterface(password), kNoInterface);
}
