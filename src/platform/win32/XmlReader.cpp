// XML reading through the system's XmlLite, loaded at run time. XmlLite hands
// text over node by node, so TinyXML's rules are rebuilt here: the first child
// node decides; text that is only white space is no node; adjacent pieces of
// the same kind form one node; plain text is trimmed and its inner runs of
// white space condensed to one space; CDATA stays verbatim.
#include "platform/XmlReader.h"

#include <windows.h>
#include <objbase.h>
#include <shlwapi.h>
#include <xmllite.h>

#include "platform/win32/WideText.h"

namespace selvane::platform {

// The import libraries lack it.
static const IID kIidXmlReader = {0x7279FC81, 0x709D, 0x4095, {0xB6, 0x3D, 0x69, 0xFE, 0x4B, 0x0D, 0x90, 0x30}};

using CreateXmlReaderFn = HRESULT(WINAPI *)(REFIID, void **, IMalloc *);

static CreateXmlReaderFn XmlLiteFactory() {
  static const CreateXmlReaderFn factory = []() -> CreateXmlReaderFn {
    HMODULE dll = LoadLibraryW(L"xmllite.dll");
    if (!dll) return nullptr;
    return reinterpret_cast<CreateXmlReaderFn>(reinterpret_cast<void *>(GetProcAddress(dll, "CreateXmlReader")));
  }();
  return factory;
}

template <class T>
struct ComRef {
  T *p = nullptr;
  ~ComRef() {
    if (p) p->Release();
  }
};

static bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

static std::string Condense(const std::string &text) {
  std::string out;
  bool pending = false;
  for (char c : text) {
    if (IsXmlSpace(c)) {
      pending = !out.empty();
      continue;
    }
    if (pending) out += ' ';
    pending = false;
    out += c;
  }
  return out;
}

// What is known about the first child node of an open element.
enum class FirstChild { Unknown, PlainText, CData, Decided };

struct OpenElement {
  XmlElement *element;
  FirstChild first;
};

static void Decide(OpenElement &open) {
  if (open.first == FirstChild::PlainText) open.element->text = Condense(open.element->text);
  open.first = FirstChild::Decided;
}

static void AddText(OpenElement &open, FirstChild kind, const std::string &text) {
  if (open.first == FirstChild::Unknown) {
    open.first = kind;
    open.element->firstChildIsText = true;
  }
  if (open.first == kind) open.element->text += text;
  else Decide(open);
}

bool ParseXmlDocument(const std::string &utf8, XmlElement &document) {
  document = XmlElement();
  CreateXmlReaderFn create = XmlLiteFactory();
  if (!create) return false;
  ComRef<IXmlReader> reader;
  if (FAILED(create(kIidXmlReader, reinterpret_cast<void **>(&reader.p), nullptr))) return false;
  ComRef<IStream> stream;
  stream.p = SHCreateMemStream(reinterpret_cast<const BYTE *>(utf8.data()), static_cast<UINT>(utf8.size()));
  if (!stream.p) return false;
  reader.p->SetProperty(XmlReaderProperty_DtdProcessing, DtdProcessing_Prohibit);
  reader.p->SetProperty(XmlReaderProperty_MaxElementDepth, kMaxXmlDepth);
  if (FAILED(reader.p->SetInput(stream.p))) return false;

  std::vector<OpenElement> open{{&document, FirstChild::Decided}};
  XmlNodeType type;
  HRESULT hr;
  // Every node consumes at least one byte of the document. Some reader
  // versions keep answering S_OK with no node at the end of a document that
  // is cut short; the budget and the None check end the loop there.
  size_t nodeBudget = utf8.size() + 1;
  while ((hr = reader.p->Read(&type)) == S_OK) {
    if (type == XmlNodeType_None || nodeBudget-- == 0) {
      hr = E_FAIL;
      break;
    }
    OpenElement &top = open.back();
    const WCHAR *value = nullptr;
    switch (type) {
      case XmlNodeType_Element: {
        if (top.first != FirstChild::Decided) Decide(top);
        const WCHAR *name = nullptr;
        if (FAILED(reader.p->GetQualifiedName(&name, nullptr))) return false;
        top.element->children.push_back(XmlElement());
        XmlElement &child = top.element->children.back();
        child.name = Utf16ToUtf8(FromWide(name));
        if (!reader.p->IsEmptyElement()) open.push_back({&child, FirstChild::Unknown});
        break;
      }
      case XmlNodeType_EndElement:
        if (top.first != FirstChild::Decided) Decide(top);
        if (open.size() > 1) open.pop_back();
        break;
      case XmlNodeType_Text:
      case XmlNodeType_CDATA:
        if (FAILED(reader.p->GetValue(&value, nullptr))) return false;
        AddText(top, type == XmlNodeType_Text ? FirstChild::PlainText : FirstChild::CData,
                Utf16ToUtf8(FromWide(value)));
        break;
      case XmlNodeType_Whitespace:
        // Between two pieces of plain text it belongs to the text; anywhere
        // else it is no node.
        if (top.first == FirstChild::PlainText) top.element->text += ' ';
        else if (top.first == FirstChild::CData) Decide(top);
        break;
      case XmlNodeType_Comment:
      case XmlNodeType_ProcessingInstruction:
        if (top.first != FirstChild::Decided) Decide(top);
        break;
      default:
        break;
    }
  }
  if (hr != S_FALSE || document.children.empty()) {
    document = XmlElement();
    return false;
  }
  return true;
}

} // namespace selvane::platform
