// The test-only coders and their registration.
#include "TestCoders.h"

#include <lzma.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "codecs/CodecTable.h"

namespace selvane::test {

namespace {

// Chunk size of the copy loop and of both LZMA buffers, 16 KiB.
constexpr uint32_t kBuf = 1 << 14;

// Copies up to `limit` bytes (all when null); S_OK at the end of the input.
HRESULT CopyStream(ISequentialInStream *in, ISequentialOutStream *out, const uint64_t *limit, uint64_t &done) {
  std::vector<uint8_t> buf(kBuf);
  for (;;) {
    uint32_t want = kBuf;
    // A read gives at most `want` bytes, so `done` cannot pass the limit and the subtraction
    // cannot wrap. With a limit of 20000 and full reads, the chunks are 16384 and 3616, then 0
    // ends the loop.
    if (limit) want = static_cast<uint32_t>(std::min<uint64_t>(want, *limit - done));
    if (want == 0) return kOk;
    uint32_t got = 0;
    RINOK(in->Read(buf.data(), want, &got));
    // Input that ends before the limit is still a success; only `done` tells the caller how much
    // was copied.
    if (got == 0) return kOk;
    RINOK(WriteFully(out, buf.data(), got));
    done += got;
  }
}

// Keeps no position, so the result does not depend on how the data is split into calls. Until the
// property arrives the key is 0 and data passes unchanged.
class XorFilter : public CMyUnknownImp<ICompressFilter, ICompressSetDecoderProperties2> {
public:
  HRESULT Init() override { return kOk; }
  uint32_t Filter(uint8_t *data, uint32_t size) override {
    for (uint32_t i = 0; i < size; ++i) data[i] ^= key_;
    return size;
  }
  HRESULT SetDecoderProperties2(const uint8_t *data, uint32_t size) override {
    if (size != 1) return kInvalidArg;
    key_ = data[0];
    return kOk;
  }

private:
  uint8_t key_ = 0;
};

// The position in the key runs on across Filter calls and only Init resets it. With a 4-byte key,
// a first call of 6 bytes makes the next one start at key_[2].
class CipherFilter : public CMyUnknownImp<ICompressFilter, ICryptoSetPassword> {
public:
  HRESULT Init() override {
    position_ = 0;
    return kOk;
  }
  uint32_t Filter(uint8_t *data, uint32_t size) override {
    // Without a password data passes unchanged, which also keeps the modulo below from dividing by
    // zero.
    if (key_.empty()) return size;
    for (uint32_t i = 0; i < size; ++i) data[i] ^= key_[position_++ % key_.size()];
    return size;
  }
  HRESULT CryptoSetPassword(const uint8_t *data, uint32_t size) override {
    key_.assign(data, data + size);
    return kOk;
  }

private:
  std::vector<uint8_t> key_;
  size_t position_ = 0;
};

class CheckedCoder : public CMyUnknownImp<ICompressCoder> {
public:
  HRESULT Code(ISequentialInStream *in, ISequentialOutStream *out, const uint64_t *, const uint64_t *outSize,
               ICompressProgressInfo *) override {
    std::string magic(kCheckedMagic.size(), '\0');
    const HRESULT hr = ReadExactly(in, magic.data(), magic.size());
    // A read error, an input shorter than the prefix and a wrong prefix all end the same way,
    // before anything is written.
    if (hr != kOk || magic != kCheckedMagic) return kFalse;
    // Counting starts after the prefix, so outSize covers only the copied bytes.
    uint64_t done = 0;
    return CopyStream(in, out, outSize, done);
  }
};

// Ends with kFalse even when the whole input fitted within the limit, and ignores the requested
// output size. Without properties the limit is 0 and nothing is written.
class FailAfterCoder : public CMyUnknownImp<ICompressCoder, ICompressSetDecoderProperties2> {
public:
  HRESULT Code(ISequentialInStream *in, ISequentialOutStream *out, const uint64_t *, const uint64_t *,
               ICompressProgressInfo *) override {
    uint64_t done = 0;
    RINOK(CopyStream(in, out, &limit_, done));
    return kFalse;
  }
  HRESULT SetDecoderProperties2(const uint8_t *data, uint32_t size) override {
    if (size != 4) return kInvalidArg;
    // Bytes 05 01 00 00 give 5 + 256 = 261. The casts keep the shift of the top byte unsigned.
    limit_ = data[0] | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24;
    return kOk;
  }

private:
  uint64_t limit_ = 0;
};

// Reads the second input only after the first has ended, and relies on the ends of the streams,
// not on the sizes passed in.
class Concat2Coder : public CMyUnknownImp<ICompressCoder2> {
public:
  HRESULT Code(ISequentialInStream *const *inStreams, const uint64_t *const *, uint32_t numInStreams,
               ISequentialOutStream *const *outStreams, const uint64_t *const *, uint32_t,
               ICompressProgressInfo *) override {
    if (numInStreams != 2) return kInvalidArg;
    uint64_t done = 0;
    RINOK(CopyStream(inStreams[0], outStreams[0], nullptr, done));
    return CopyStream(inStreams[1], outStreams[0], nullptr, done);
  }
};

// All instances write to the one record behind Probes(), so calls to several probes appear
// interleaved in the order they came.
class ProbeCoder : public CMyUnknownImp<ICompressCoder, ICompressSetDecoderProperties2, ICompressSetFinishMode,
                                        ICompressSetCoderMt, ICompressSetMemLimit> {
public:
  ProbeCoder() { Probes().created++; }
  HRESULT Code(ISequentialInStream *in, ISequentialOutStream *out, const uint64_t *, const uint64_t *outSize,
               ICompressProgressInfo *) override {
    uint64_t done = 0;
    return CopyStream(in, out, outSize, done);
  }
  HRESULT SetDecoderProperties2(const uint8_t *data, uint32_t size) override {
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    // High half first: byte 0x5D becomes "5d".
    for (uint32_t i = 0; i < size; ++i) hex += {kHex[data[i] >> 4], kHex[data[i] & 15]};
    Probes().calls.push_back("props " + hex);
    return kOk;
  }
  HRESULT SetFinishMode(uint32_t mode) override {
    Probes().calls.push_back("finish " + std::to_string(mode));
    return kOk;
  }
  HRESULT SetCoderThreads(uint32_t n) override {
    Probes().calls.push_back("threads " + std::to_string(n));
    return kOk;
  }
  HRESULT SetMemLimit(uint64_t limit) override {
    Probes().calls.push_back("memlimit " + std::to_string(limit));
    return kOk;
  }
};

// Raw LZMA as 7z folders store it: five property bytes, no end marker
// needed; decoding stops at the unpack size. Truncated or bad input: S_FALSE.
class LiblzmaDecoder : public CMyUnknownImp<ICompressCoder, ICompressSetDecoderProperties2> {
public:
  HRESULT SetDecoderProperties2(const uint8_t *data, uint32_t size) override {
    if (size != 5) return kInvalidArg;
    props_.assign(data, data + size);
    return kOk;
  }
  HRESULT Code(ISequentialInStream *in, ISequentialOutStream *out, const uint64_t *, const uint64_t *outSize,
               ICompressProgressInfo *) override {
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
    // Also catches a call to Code before any properties were set, as the empty array does not
    // decode.
    if (lzma_properties_decode(&filters[0], nullptr, props_.data(), props_.size()) != LZMA_OK) return kNotImpl;
    lzma_stream strm = LZMA_STREAM_INIT;
    const lzma_ret init = lzma_raw_decoder(&strm, filters);
    // liblzma allocated the options with malloc, as no allocator was given, so they are released
    // here whether or not the decoder started.
    free(filters[0].options);
    if (init != LZMA_OK) return kOutOfMemory;
    // The loop is a method of its own so that its early returns still reach lzma_end.
    const HRESULT hr = Run(strm, in, out, outSize);
    lzma_end(&strm);
    return hr;
  }

private:
  static HRESULT Run(lzma_stream &strm, ISequentialInStream *in, ISequentialOutStream *out, const uint64_t *outSize) {
    std::vector<uint8_t> inBuf(kBuf), outBuf(kBuf);
    uint64_t total = 0;
    bool inputEnded = false;
    for (;;) {
      // Refills only once liblzma has used up the last chunk. A read of zero bytes marks the end
      // and switches the calls below to LZMA_FINISH.
      if (strm.avail_in == 0 && !inputEnded) {
        uint32_t got = 0;
        RINOK(in->Read(inBuf.data(), kBuf, &got));
        strm.next_in = inBuf.data();
        strm.avail_in = got;
        inputEnded = got == 0;
      }
      size_t room = kBuf;
      // Caps the output at what is still missing, so the decoder cannot write past the unpack
      // size.
      if (outSize) room = static_cast<size_t>(std::min<uint64_t>(room, *outSize - total));
      strm.next_out = outBuf.data();
      strm.avail_out = room;
      const lzma_ret ret = lzma_code(&strm, inputEnded ? LZMA_FINISH : LZMA_RUN);
      const size_t produced = room - strm.avail_out;
      // Written before the status is looked at, so bytes decoded ahead of an error still reach the
      // output.
      RINOK(WriteFully(out, outBuf.data(), produced));
      total += produced;
      // Must come before the status checks: a full output is a success whatever liblzma returned,
      // and raw data without an end marker finishes here.
      if (outSize && total == *outSize) return kOk;
      // An end marker is the normal end when the size is unknown, but too early when a known size
      // has not been reached.
      if (ret == LZMA_STREAM_END) return outSize ? kFalse : kOk;
      if (ret != LZMA_OK) return kFalse;
      // No input left and nothing produced means truncated data; without this check the loop could
      // go on without progress.
      if (inputEnded && produced == 0) return kFalse;
    }
  }

  std::vector<uint8_t> props_;
};

// Converts through Face, so the caller gets the IUnknown of that interface even from a class that
// implements several.
template <class T, class Face>
IUnknown *Create() {
  return static_cast<Face *>(new T());
}

// Static storage keeps the row addresses handed out at registration valid. The number after the
// name is 2 only for the coder with two inputs, and the last field is true for the filters.
const CodecRecord kTestCodecs[] = {
    {&Create<XorFilter, ICompressFilter>, nullptr, testmethod::kXor, "TestXor", 1, true},
    {&Create<CipherFilter, ICompressFilter>, nullptr, testmethod::kCipher, "TestCipher", 1, true},
    {&Create<CheckedCoder, ICompressCoder>, nullptr, testmethod::kChecked, "TestChecked", 1, false},
    {&Create<FailAfterCoder, ICompressCoder>, nullptr, testmethod::kFailAfter, "TestFailAfter", 1, false},
    {&Create<Concat2Coder, ICompressCoder2>, nullptr, testmethod::kConcat2, "TestConcat2", 2, false},
    {&Create<ProbeCoder, ICompressCoder>, nullptr, testmethod::kProbe, "TestProbe", 1, false},
    // Lookup takes the first row with a decoder: the built-in LZMA row wins once it has one.
    {&Create<LiblzmaDecoder, ICompressCoder>, nullptr, 0x030101, "TestLZMA", 1, false},
};

} // namespace

// Takes the low byte first and inserts at the front: 0x7F0001 gives 7F 00 01. The loop body runs
// at least once, so ID 0 gives a single zero byte.
std::vector<uint8_t> IdBytes(uint64_t id) {
  std::vector<uint8_t> bytes;
  do {
    bytes.insert(bytes.begin(), static_cast<uint8_t>(id & 0xFF));
    id >>= 8;
  } while (id != 0);
  return bytes;
}

ProbeCalls &Probes() {
  static ProbeCalls calls;
  return calls;
}

// The static's initializer does the work, so later calls add no duplicate rows, and concurrent
// first calls wait for it.
void RegisterTestCoders() {
  static const bool registered = [] {
    for (const CodecRecord &record : kTestCodecs) AddCodecRecord(&record);
    return true;
  }();
  static_cast<void>(registered);
}

std::string CipherBytes(const std::string &data, const UString &password) {
  std::string key;
  // Low byte first, so "A" becomes 41 00; CipherFilter gives the same result when its password
  // arrives as UTF-16LE bytes.
  for (const char16_t c : password) key += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
  if (key.empty()) return data;
  std::string out = data;
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(out[i] ^ key[i % key.size()]);
  return out;
}

// Matches XorFilter with `key` as its property byte; applying it twice restores the data.
std::string XorBytes(const std::string &data, uint8_t key) {
  std::string out = data;
  for (char &c : out) c = static_cast<char>(c ^ key);
  return out;
}

} // namespace selvane::test
