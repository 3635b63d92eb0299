// 7zAES encryption (OpenSSL) and BCJ2 splitting (the test encoder) around
// the folders of the test writer.
#include "FolderBuilders.h"

#include <openssl/evp.h>

#include "Bcj2TestEncoder.h"

namespace selvane::test {
namespace {

std::vector<uint8_t> Sha256Key(const std::vector<uint8_t> &salt, const std::string &password, unsigned cost) {
  std::vector<uint8_t> block = salt;
  for (char c : password) block.insert(block.end(), {uint8_t(c), 0});  // UTF-16LE
  block.resize(block.size() + 8, 0);
  EVP_MD_CTX *ctx = EVP_MD_CTX_new();
  EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
  for (uint64_t round = 0; round < (uint64_t(1) << cost); round++) {
    for (int i = 0; i < 8; i++) block[block.size() - 8 + i] = uint8_t(round >> (8 * i));
    EVP_DigestUpdate(ctx, block.data(), block.size());
  }
  std::vector<uint8_t> key(32);
  unsigned len = 0;
  EVP_DigestFinal_ex(ctx, key.data(), &len);
  EVP_MD_CTX_free(ctx);
  return key;
}

// AES-256-CBC without padding of `plain` rounded up to whole blocks.
std::string Encrypt(std::string plain, const std::vector<uint8_t> &key, const std::vector<uint8_t> &iv) {
  plain.resize((plain.size() + 15) / 16 * 16, '\0');
  std::string out(plain.size(), '\0');
  EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
  EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key.data(), iv.data());
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  int n = 0;
  EVP_EncryptUpdate(ctx, reinterpret_cast<uint8_t *>(&out[0]), &n, reinterpret_cast<const uint8_t *>(plain.data()),
                    int(plain.size()));
  EVP_CIPHER_CTX_free(ctx);
  return out;
}

} // namespace

SzFolder EncryptFolder(SzFolder f, const std::string &password, unsigned cost) {
  const std::vector<uint8_t> salt = {0x5E, 0x1F, 0xA4, 0x07, 0x33, 0xC8, 0x90, 0x6B};
  const std::vector<uint8_t> iv = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88,
                                   0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xF0, 0x01};
  std::vector<uint8_t> props = {uint8_t(cost | 0xC0), uint8_t((salt.size() - 1) << 4 | (iv.size() - 1))};
  props.insert(props.end(), salt.begin(), salt.end());
  props.insert(props.end(), iv.begin(), iv.end());
  const uint64_t innerPacked = f.packed[0].size();
  f.packed[0] = Encrypt(std::move(f.packed[0]), Sha256Key(salt, password, cost), iv);
  f.coders.push_back({method::kAes, props, 1, innerPacked});
  f.bonds = {{0, 1}};
  return f;
}

SzFolder Bcj2Folder(const std::vector<std::string> &contents, const StreamPacker &packer) {
  std::string all;
  for (const std::string &c : contents) all += c;
  const std::vector<uint8_t> code(all.begin(), all.end());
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
  f.packedInputs = {4, 5, 6, 3};
  f.contents = contents;
  return f;
}

} // namespace selvane::test
