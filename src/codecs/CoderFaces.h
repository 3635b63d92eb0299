// What a created coder accepts: the optional faces through which it takes
// its properties, finish mode, password, thread and memory settings and
// buffer sizes. The folder decoder and the fuzz harness ask through here.
#pragma once
#include "codecs/CodecInterfaces.h"

namespace selvane {

// Each face is null when the coder does not answer it.
struct CoderFaces {
  CMyComPtr<ICompressSetDecoderProperties2> setDecoderProperties;
  CMyComPtr<ICompressSetFinishMode> setFinishMode;
  CMyComPtr<ICryptoSetPassword> setPassword;
  CMyComPtr<ICompressSetCoderMt> setCoderMt;
  CMyComPtr<ICompressSetMemLimit> setMemLimit;
  CMyComPtr<ICompressSetBufSize> setBufSize;
};

CoderFaces QueryCoderFaces(IUnknown *coder);

} // namespace selvane
