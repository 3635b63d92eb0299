// Asking a coder once for every settings face it may answer.
#include "codecs/CoderFaces.h"

namespace selvane {

namespace {

template <class Face>
void Query(IUnknown *coder, CMyComPtr<Face> &face) {
  coder->QueryInterface(Face::kIid, reinterpret_cast<void **>(face.ReceiveOut()));
}

} // namespace

CoderFaces QueryCoderFaces(IUnknown *coder) {
  CoderFaces faces;
  Query(coder, faces.setDecoderProperties);
  Query(coder, faces.setFinishMode);
  Query(coder, faces.setPassword);
  Query(coder, faces.setCoderMt);
  Query(coder, faces.setMemLimit);
  Query(coder, faces.setBufSize);
  return faces;
}

} // namespace selvane
