// 7zAES encryption (OpenSSL) and BCJ2 splitting (the test encoder) around
// the folders of the test writer.
#include "FolderBuilders.h"

#include "Bcj2TestEncoder.h"
#include "SevenZipAes.h"

namespace selvane::test {

SzFolder EncryptFolder(SzFolder f, const std::string &password, unsigned cost) {
  const AesBytes salt = {0x5E, 0x1F, 0xA4, 0x07, 0x33, 0xC8, 0x90, 0x6B};
  const AesBytes iv = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88,
                       0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xF0, 0x01};
  AesBytes passwordBytes;
  // Each character becomes itself and a zero byte, which is right for ASCII only.
  for (char c : password) passwordBytes.insert(passwordBytes.end(), {uint8_t(c), 0});  // UTF-16LE
  // Taken before the padding, because the AES coder must declare the true length of what the inner
  // coder reads, without the zeros added below.
  const uint64_t innerPacked = f.packed[0].size();
  AesBytes plain(f.packed[0].begin(), f.packed[0].end());
  // CBC works on whole 16-byte blocks: 20 bytes grow to 32, while 16 stay 16.
  plain.resize((plain.size() + 15) / 16 * 16, 0);
  const AesBytes cipher = Aes256CbcEncrypt(plain, SevenZipAesKey(cost, salt, passwordBytes), iv);
  f.packed[0].assign(cipher.begin(), cipher.end());
  f.coders.push_back({method::kAes, SevenZipAesProps(cost, salt, iv), 1, innerPacked});
  // Coder 0 now reads the output of coder 1. Existing bonds are replaced, hence the limit to
  // folders of one coder.
  f.bonds = {{0, 1}};
  return f;
}

SzFolder Bcj2Folder(const std::vector<std::string> &contents, const StreamPacker &packer) {
  std::string all;
  for (const std::string &c : contents) all += c;
  const std::vector<uint8_t> code(all.begin(), all.end());
  // Only branches whose target lies inside the code are converted.
  const Bcj2Streams s = Bcj2Encode(code, [&](size_t, uint32_t target) { return target < code.size(); });
  SzFolder f;
  f.coders.push_back({method::kBcj2, {}, 4, all.size()});
  for (const std::vector<uint8_t> *stream : {&s.main, &s.call, &s.jump}) {
    EncodedStream e = packer.pack(std::string(stream->begin(), stream->end()));
    f.coders.push_back({packer.methodId, e.props, 1, stream->size()});
    f.packed.push_back(std::move(e.packed));
  }
  f.packed.emplace_back(s.rangeCoded.begin(), s.rangeCoded.end());
  f.bonds = {{0, 1}, {1, 2}, {2, 3}};
  // Inputs are numbered through the coders: BCJ2 has 0 to 3, and the three packers have 4, 5 and
  // 6. The bonds feed 0 to 2, so input 3 reads the stored range-coded stream directly, as the last
  // packed stream.
  f.packedInputs = {4, 5, 6, 3};
  f.contents = contents;
  return f;
}

} // namespace selvane::test
