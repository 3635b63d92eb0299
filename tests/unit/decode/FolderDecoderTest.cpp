// The folder decoder on folders the test writer makes: graphs of Copy and
// test coders, several packed streams, refused methods and properties,
// passwords, settings handed to the coders, partial unpacks, mixer reuse.
#include <gtest/gtest.h>

#include "MemoryInStream.h"
#include "RecordingExtractCallback.h"
#include "TestArchive.h"
#include "LzmaStreams.h"
#include "TestCoders.h"
#include "archive/7z/DatabaseReader.h"
#include "decode/FolderDecoder.h"
#include "decode/LockedSequentialInStreamMT.h"
#include "../codecs/TestStreams.h"

using namespace selvane;
using namespace selvane::test;
using namespace selvane::NArchive::N7z;

namespace {

// Writes small 7z archives in memory, loads their database and runs FolderDecoder on single
// folders, then compares the result code, output bytes and password state. OpenFolders registers
// the test coders and yields the stream and database that Decode turns into a request. The
// Probes() record outlives a single run, so tests clear its calls or compare its creation count
// with an earlier value. Several tests keep one decoder over many runs to see what it carries from
// folder to folder.
const std::vector<uint8_t> kXor = IdBytes(testmethod::kXor);
const std::vector<uint8_t> kCipher = IdBytes(testmethod::kCipher);
const std::vector<uint8_t> kChecked = IdBytes(testmethod::kChecked);
const std::vector<uint8_t> kConcat2 = IdBytes(testmethod::kConcat2);
const std::vector<uint8_t> kProbe = IdBytes(testmethod::kProbe);
const std::vector<uint8_t> kUnknown = IdBytes(0x7F00FF);

// The stream stays next to the database because a decode still reads packed bytes from it,
// starting from db.mainDataStart.
struct Opened {
  CMyComPtr<MemoryInStream> stream;
  ArchiveDatabase db;
};

// Every folder's output is one item.
Opened OpenFolders(const std::vector<SzFolder> &folders) {
  RegisterTestCoders();
  SevenZipWriter w;
  for (const SzFolder &f : folders) {
    w.AddFolder(f);
    // One item per content string keeps the number of items with data equal to the number of
    // unpacked pieces in the folders.
    for (size_t i = 0; i < f.contents.size(); ++i) w.AddStreamItem(U("item"));
  }
  Opened o;
  o.stream = MakeObject<MemoryInStream>(w.Build());
  DatabaseReader reader;
  // EXPECT is used because the fatal ASSERT macros need a function that returns void. A failed
  // open therefore still returns an Opened, and the test goes on with it.
  EXPECT_EQ(reader.Open(o.stream.get(), nullptr), kOk);
  PasswordState passwordState;
  EXPECT_EQ(reader.LoadDatabase(0, o.db, nullptr, passwordState), kOk);
  return o;
}

// Coder 0 gives the folder's output. A bond {0, 1} means input 0 is fed by coder 1. packedInputs
// is left empty when there is a single packed stream, and with two it names the input for each in
// packed order.
SzFolder Folder(std::vector<SzCoder> coders, std::vector<std::pair<uint32_t, uint32_t>> bonds,
                std::vector<uint32_t> packedInputs, std::vector<std::string> packed, std::string content) {
  SzFolder f;
  f.coders = std::move(coders);
  f.bonds = std::move(bonds);
  f.packedInputs = std::move(packedInputs);
  f.packed = std::move(packed);
  f.contents = {std::move(content)};
  return f;
}

struct Decoded {
  HRESULT result = kOk;
  std::string output;
  bool dataAfterEnd = false;
  bool encrypted = false;
  bool passwordDefined = false;
  UString password;
};

// A null unpackSize asks for the whole folder. The pointer is passed on as it is, so the number it
// points to must live until Decode returns. The values 4 and 1000 come back in the probes as
// "threads 4" and "memlimit 1000".
struct DecodeOptions {
  const uint64_t *unpackSize = nullptr;
  ICryptoGetTextPassword *provider = nullptr;
  int32_t attempt = 0;
  bool mtMode = true;
  uint32_t numThreads = 4;
  uint64_t memLimit = 1000;
};

// Output stream, settings and password state are new for each call, so anything that survives
// between two calls sits in the decoder or the archive.
Decoded Decode(FolderDecoder &decoder, Opened &o, uint32_t folder, const DecodeOptions &options = {}) {
  Decoded d;
  CMyComPtr<MemOutStream> out = MakeObject<MemOutStream>();
  FolderDecodeRequest request;
  request.archiveStream = o.stream.get();
  request.mainDataStart = o.db.mainDataStart;
  request.folders = &o.db;
  request.folderIndex = folder;
  request.unpackSize = options.unpackSize;
  request.outStream = out.get();
  request.passwordProvider = options.provider;
  request.attempt = options.attempt;
  request.mtMode = options.mtMode;
  ExtractionSettings settings;
  settings.numThreads = options.numThreads;
  settings.memLimit = options.memLimit;
  PasswordState passwordState;
  d.result = decoder.Decode(request, passwordState, settings, d.dataAfterEnd);
  d.encrypted = passwordState.encrypted;
  d.passwordDefined = passwordState.passwordDefined;
  d.password = passwordState.password;
  // The bytes are taken whatever the result was, which lets tests check that a refused folder
  // wrote nothing.
  d.output.assign(out->bytes.begin(), out->bytes.end());
  return d;
}

std::string Big(size_t size, uint32_t seed) { return MixedData(size, seed); }

TEST(FolderDecoder, DecodesGraphsThroughTheRegistry) {
  const std::string a = Big(300000, 1), b = Big(200000, 2), ab = a + b;
  const EncodedStream lzma = EncodeRawLzma(a);
  struct Case {
    const char *what;
    SzFolder folder;
    HRESULT result;
  };
  // Refusals and bad data are told apart here: a method, property block or stream count that does
  // not fit gives kNotImpl, while a coder that starts and then finds its data wrong or short gives
  // kFalse.
  const Case cases[] = {
      {"copy", MakeFolder(Method::kCopy, {a}), kOk},
      {"copy over copy", Folder({{method::kCopy, {}, 1, a.size()}, {method::kCopy, {}, 1, a.size()}}, {{0, 1}}, {},
                                {a}, a),
       kOk},
      {"filter over copy", Folder({{kXor, {0x5A}, 1, a.size()}, {method::kCopy, {}, 1, a.size()}}, {{0, 1}}, {},
                                  {XorBytes(a, 0x5A)}, a),
       kOk},
      {"two packed streams", Folder({{kConcat2, {}, 2, ab.size()}}, {}, {0, 1}, {a, b}, ab), kOk},
      // Packed stream 0 feeds the filter (input 2), packed stream 1 the second input.
      {"filter and packed stream into one coder",
       Folder({{kConcat2, {}, 2, ab.size()}, {kXor, {7}, 1, a.size()}}, {{0, 1}}, {2, 1}, {XorBytes(a, 7), b}, ab),
       kOk},
      {"lzma", MakeCoderFolder(method::kLzma, lzma.props, lzma.packed, {a}), kOk},
      {"truncated lzma", MakeCoderFolder(method::kLzma, lzma.props, lzma.packed.substr(0, 1000), {a}), kFalse},
      {"unknown method", MakeCoderFolder(kUnknown, {}, a, {a}), kNotImpl},
      {"properties refused", MakeCoderFolder(kXor, {1, 2}, a, {a}), kNotImpl},
      {"no properties refused", MakeCoderFolder(kXor, {}, a, {a}), kNotImpl},
      {"multi-stream method with one input", MakeCoderFolder(kConcat2, {}, a, {a}), kNotImpl},
      {"simple method with two inputs", Folder({{method::kCopy, {}, 2, ab.size()}}, {}, {0, 1}, {a, b}, ab),
       kNotImpl},
      {"coder rejects its data", MakeCoderFolder(kChecked, {}, "XXXX" + a, {a}), kFalse},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Opened o = OpenFolders({c.folder});
    FolderDecoder decoder;
    const Decoded d = Decode(decoder, o, 0);
    EXPECT_EQ(d.result, c.result);
    if (c.result == kOk) {
      // Comparing inside EXPECT_TRUE keeps a mismatch from printing several hundred thousand
      // bytes.
      EXPECT_TRUE(d.output == c.folder.contents[0]);
    }
    // Output is not checked for kFalse, since a coder may have written good bytes before it met
    // the damage.
    if (c.result == kNotImpl) {
      EXPECT_TRUE(d.output.empty());
    }
    EXPECT_FALSE(d.dataAfterEnd);
  }
}

TEST(FolderDecoder, RequestedSizesAndDataAfterTheEnd) {
  const std::string data = "0123456789";
  Opened o = OpenFolders({MakeCoderFolder(kProbe, {}, data, {data}),
                          MakeCoderFolder(method::kCopy, {}, data + "tail", {data})});
  FolderDecoder decoder;
  // The count is taken as a starting value because other tests in the same process also create
  // probes.
  const int created = Probes().created;
  // The folder unpacks to 10 bytes, so 11 is one too many and 4 is a valid partial request.
  const uint64_t tooLarge = data.size() + 1, part = 4;
  EXPECT_EQ(Decode(decoder, o, 0, {&tooLarge}).result, kFail);
  EXPECT_EQ(Probes().created, created);  // refused before any coder exists

  const Decoded partial = Decode(decoder, o, 0, {&part});
  EXPECT_EQ(partial.result, kOk);
  EXPECT_EQ(partial.output, "0123");

  // Copy stops at its unpack size; in finish mode the unread tail is reported.
  const Decoded tail = Decode(decoder, o, 1);
  EXPECT_EQ(tail.result, kOk);
  EXPECT_EQ(tail.output, data);
  EXPECT_TRUE(tail.dataAfterEnd);
  // 8 of the 10 bytes is a partial unpack. Finish mode is off then, so the bytes left in the
  // packed stream are not reported, unlike in the full run above.
  const uint64_t full = data.size() - 2;
  EXPECT_FALSE(Decode(decoder, o, 1, {&full}).dataAfterEnd);

  // Starting from true proves that Decode clears the flag even when it fails at once for want of
  // an output stream.
  bool dataAfterEnd = true;
  FolderDecodeRequest noOutput;
  noOutput.archiveStream = o.stream.get();
  noOutput.mainDataStart = o.db.mainDataStart;
  noOutput.folders = &o.db;
  noOutput.folderIndex = 1;
  PasswordState passwordState;
  EXPECT_EQ(decoder.Decode(noOutput, passwordState, ExtractionSettings(), dataAfterEnd), kFail);
  EXPECT_FALSE(dataAfterEnd);
}

TEST(FolderDecoder, CodersGetSettingsPropertiesAndFinishMode) {
  const std::string data = "probe data";
  // Two probes in a chain: only the first takes the thread and memory settings.
  Opened o = OpenFolders(
      {Folder({{kProbe, {0xAB, 0x01}, 1, data.size()}, {kProbe, {}, 1, data.size()}}, {{0, 1}}, {}, {data}, data)});
  struct Case {
    bool mtMode;
    uint64_t unpackSize;
    std::vector<std::string> calls;
  };
  // Asking for all 10 bytes turns finish mode on for both probes and asking for 3 turns it off.
  // Without mtMode the thread count is not passed at all, while the memory limit still is. The
  // order matters too: settings come before properties, and properties before the finish flag.
  const Case cases[] = {
      {true, data.size(), {"threads 4", "memlimit 1000", "props ab01", "finish 1", "props ", "finish 1"}},
      {false, data.size(), {"memlimit 1000", "props ab01", "finish 1", "props ", "finish 1"}},
      {true, 3, {"threads 4", "memlimit 1000", "props ab01", "finish 0", "props ", "finish 0"}},
  };
  FolderDecoder decoder;
  for (const Case &c : cases) {
    // The call log is shared by the cases and the decoder is too, so each case proves that one run
    // hands over the full set again.
    Probes().calls.clear();
    DecodeOptions options;
    options.unpackSize = &c.unpackSize;
    options.mtMode = c.mtMode;
    const Decoded d = Decode(decoder, o, 0, options);
    EXPECT_EQ(d.result, kOk);
    EXPECT_EQ(d.output, data.substr(0, c.unpackSize));
    EXPECT_EQ(Probes().calls, c.calls);
  }
}

TEST(FolderDecoder, EqualGraphsReuseTheMixerAndAFailedBuildIsForgotten) {
  const std::string data = Big(70000, 3);
  // The key goes into the properties and not into the graph or the methods, so these folders count
  // as equal for reuse although their packed bytes differ.
  const auto xorProbe = [&](uint8_t key) {
    return Folder({{kXor, {key}, 1, data.size()}, {kProbe, {}, 1, data.size()}}, {{0, 1}}, {}, {XorBytes(data, key)},
                  data);
  };
  // Folder 2 differs from the others in its second method and has no probe, so its failed build
  // cannot change the probe count by itself.
  Opened o = OpenFolders({xorProbe(1), xorProbe(2),
                          Folder({{kXor, {3}, 1, data.size()}, {kUnknown, {}, 1, data.size()}}, {{0, 1}}, {},
                                 {XorBytes(data, 3)}, data),
                          xorProbe(4)});
  FolderDecoder decoder;
  const int created = Probes().created;
  EXPECT_EQ(Decode(decoder, o, 0).output, data);
  EXPECT_EQ(Decode(decoder, o, 1).output, data);
  // Two folders but one new probe: the second run used the existing coders, and its correct output
  // shows that key 2 replaced key 1.
  EXPECT_EQ(Probes().created, created + 1);
  EXPECT_EQ(Decode(decoder, o, 2).result, kNotImpl);
  const Decoded last = Decode(decoder, o, 3);
  EXPECT_EQ(last.result, kOk);
  EXPECT_EQ(last.output, data);
  // Folder 3 matches folders 0 and 1, yet it needs a new probe. The failed build in between must
  // have dropped the old mixer, and must not leave a half-built one that a later folder could pick
  // up.
  EXPECT_EQ(Probes().created, created + 2);
}

TEST(FolderDecoder, PasswordsReachTheCoderAsUtf16LittleEndian) {
  const std::string data = "the secret text";
  // The three characters cover one-byte, Latin-1 and wider code units. In UTF-16 little endian
  // they are 70 00 E4 00 AC 20, so a narrowed or byte-swapped password would give another key.
  const UString right = u"p\u00e4\u20ac";
  // The cipher feeds the checking coder, which expects the magic before the data. That is why the
  // cipher's unpack size is longer than the folder's, and why a wrong password shows up as kFalse
  // instead of as bad output.
  Opened o = OpenFolders({Folder({{kChecked, {}, 1, data.size()}, {kCipher, {}, 1, kCheckedMagic.size() + data.size()}},
                                 {{0, 1}}, {}, {CipherBytes(kCheckedMagic + data, right)}, data)});
  struct Case {
    const char *what;
    bool provider;
    std::vector<UString> passwords;
    HRESULT result;
  };
  // An empty password is still an answer and ends like a wrong one. A provider with no passwords
  // cancels with kAbort, and having no provider at all makes the folder unsupported.
  const Case cases[] = {
      {"right", true, {right}, kOk},
      {"wrong", true, {u"x\u00e4\u20ac"}, kFalse},
      {"empty", true, {u""}, kFalse},
      {"provider cancels", true, {}, kAbort},
      {"no provider", false, {}, kNotImpl},
  };
  FolderDecoder decoder;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    CMyComPtr<RecordingExtractCallback> callback = MakeObject<RecordingExtractCallback>();
    callback->answerPasswords = true;
    callback->passwords = c.passwords;
    DecodeOptions options;
    options.provider = c.provider ? callback.get() : nullptr;
    // The attempt number is passed through to the provider and comes back as "password 2" in its
    // log.
    options.attempt = 2;
    const Decoded d = Decode(decoder, o, 0, options);
    EXPECT_EQ(d.result, c.result);
    // The folder is marked encrypted even when no password could be had, so a caller can tell this
    // from a plain unsupported method.
    EXPECT_TRUE(d.encrypted);
    EXPECT_EQ(d.passwordDefined, c.provider && !c.passwords.empty());
    if (d.passwordDefined) {
      EXPECT_TRUE(d.password == c.passwords[0]);
    }
    if (c.provider) {
      // The list has one entry: a single decode asks once and leaves any retry to its caller.
      EXPECT_EQ(callback->Calls(), std::vector<std::string>{"password 2"});
    }
    if (c.result == kOk) {
      EXPECT_EQ(d.output, data);
    }
  }
}

TEST(LockedInStream, ReadersOfOneArchiveStreamKeepTheirOwnPositions) {
  CMyComPtr<MemoryInStream> archive = MakeObject<MemoryInStream>("aaaaaaaabbbbbbbb");
  // Position 3 is the start of neither reader, so the first read comes out right only if the
  // shared stream is moved first. Init is given the same 3 to keep its idea of the position in
  // step with the archive.
  ASSERT_EQ(archive->Seek(3, kSeekSet, nullptr), kOk);
  CMyComPtr<CLockedInStream> locked = MakeObject<CLockedInStream>();
  locked->Init(archive.get(), 3);
  CMyComPtr<CLockedSequentialInStreamMT> first = MakeObject<CLockedSequentialInStreamMT>();
  CMyComPtr<CLockedSequentialInStreamMT> second = MakeObject<CLockedSequentialInStreamMT>();
  first->Init(locked.get(), 0);
  second->Init(locked.get(), 8);
  std::string a, b;
  // The readers take turns with 2 bytes, four times, for 8 bytes each. Reading on from a shared
  // position would mix the two letters.
  for (int i = 0; i < 4; ++i) {
    char buf[2];
    uint32_t got = 0;
    ASSERT_EQ(first->Read(buf, 2, &got), kOk);
    a.append(buf, got);
    ASSERT_EQ(second->Read(buf, 2, &got), kOk);
    b.append(buf, got);
  }
  EXPECT_EQ(a, "aaaaaaaa");
  EXPECT_EQ(b, "bbbbbbbb");
}

} // namespace
