/*
 * Reads, edits and writes an XML file through a cursor that stands on one node of a Xerces DOM
 * tree. LoadDocument or CreateDocument builds the tree and puts the cursor on the root; the other
 * operations need that tree and act on the cursor's node or move the cursor. The DOM work runs
 * inside Guarded, which turns exceptions into a stored error and a result code, so the helpers are
 * free to throw. Typed overloads convert to or from text and share the string versions. Edits stay
 * in memory until WriteToFile. Nothing locks the tree or the cursor, so callers must not use one
 * object from two threads at once.
 */
#include "QvXMLDocument.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/LocalFileInputSource.hpp>
#include <xercesc/framework/MemBufFormatTarget.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/Wrapper4InputSource.hpp>
#include <xercesc/sax/SAXException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "FileMode.h"
#include "QvResultCode.h"
#include "ShellLink.h"
#include "XmlValueText.h"

using namespace xercesc;

namespace {

// Starting and stopping the XML library are counted by the library but must
// not run in two threads at once.
std::mutex& LibraryMutex() {
  // Allocated once and never deleted, so a document destroyed during program exit can still lock
  // it.
  static auto* mutex = new std::mutex;
  return *mutex;
}

// Converts UTF-8 to the library's UTF-16. The transcoder owns its buffer, so the text is copied
// out before it goes. The conversion can throw, which is why callers run it inside Guarded.
std::u16string ToXml(const std::string& text) {
  TranscodeFromStr transcoded(reinterpret_cast<const XMLByte*>(text.data()), text.size(), "UTF-8");
  return std::u16string(transcoded.str(), transcoded.length());
}

std::string FromXml(const XMLCh* text) {
  // Null and empty text both become an empty string, so node names and values can be passed in
  // unchecked.
  if (!text || !*text) {
    return std::string();
  }
  TranscodeToStr transcoded(text, "UTF-8");
  return std::string(reinterpret_cast<const char*>(transcoded.str()), transcoded.length());
}

// For the messages of exceptions: never throws.
std::string MessageOf(const XMLCh* text) {
  try {
    return FromXml(text);
  } catch (...) {
    return std::string();
  }
}

// Accepts null, so the result of a sibling or child lookup can be tested directly. A CDATA section
// has a node type of its own and does not count as text here.
bool IsText(const DOMNode* node) { return node && node->getNodeType() == DOMNode::TEXT_NODE; }

// Tests for the four white space characters of XML. A node without a value, or with an empty one,
// counts as blank. The node itself must not be null, which DeleteElement ensures by asking IsText
// first.
bool IsBlank(const DOMNode* node) {
  const XMLCh* text = node->getNodeValue();
  for (; text && *text; ++text) {
    if (*text != u' ' && *text != u'\t' && *text != u'\n' && *text != u'\r') {
      return false;
    }
  }
  return true;
}

// Gives every external resource (DTD, entity, schema) as an empty text, so
// that a file can never make the parser read another file or the network.
class NoExternalResources : public DOMLSResourceResolver {
 public:
  DOMLSInput* resolveResource(const XMLCh*, const XMLCh*, const XMLCh*, const XMLCh* systemId, const XMLCh*) override {
    // The input source refers to these bytes without copying them, so they are static. The length
    // passed is 0, so the single byte is never part of the text.
    static const XMLByte kNothing[] = {0};
    auto* source = new MemBufInputSource(kNothing, 0, systemId ? systemId : u"", false);
    // The wrapper adopts the source and deletes it along with itself; the parser in turn releases
    // the wrapper.
    return new Wrapper4InputSource(source, true);
  }
};

// Keeps the first error of a parse and stops it: a file that is not
// well-formed yields no document rather than the part before the error.
class FirstError : public DOMErrorHandler {
 public:
  bool handleError(const DOMError& error) override {
    if (error.getSeverity() == DOMError::DOM_SEVERITY_WARNING) {
      // Returning true lets the parser go on after a warning.
      return true;
    }
    // The parser may report further errors after the first; those would only describe
    // consequences, so the first message is kept.
    if (!failed) {
      failed = true;
      message = MessageOf(error.getMessage());
    }
    return false;
  }
  bool failed = false;
  std::string message;
};

// Writes `bytes` to the file `name` (to its target when it is a link) through
// a new file beside it that then takes its place, so that a failed write
// leaves the old file whole. An existing file keeps its permission bits. Where no new file can be made in the folder,
// the file is written in place. Returns 0 or the errno of the failure.
int WriteFileContents(const std::string& name, const XMLByte* bytes, size_t length) {
  // Together with the process id the counter keeps temporary names apart, between threads as well
  // as processes: "a.xml" gives "a.xml.~4711-0" and then "a.xml.~4711-1" in process 4711.
  static std::atomic<unsigned> counter{0};
  // A symbolic link stays a link: the file it points to takes the text,
  // as it gave it when the document was loaded.
  std::string path = name;
  std::error_code linkError;
  // The rename further down would replace the link itself, so the path is resolved first. When the
  // target cannot be resolved, the name is used as given.
  if (std::filesystem::is_symlink(std::filesystem::symlink_status(name, linkError)) && !linkError) {
    std::filesystem::path target = std::filesystem::canonical(name, linkError);
    if (!linkError) {
      path = target.string();
    }
  }
  struct stat old {};
  // The old mode must be read now, since after the rename the old file is no longer reachable by
  // this name.
  bool existed = ::stat(path.c_str(), &old) == 0;
  std::string temporary = path + ".~" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  bool replace = true;
  // O_EXCL refuses a name that already exists, so no other file is overwritten. The temporary file
  // lies in the folder of the target because a rename cannot cross file systems.
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    replace = false;
    // Writing in place empties the file at once, so here a failed write does not leave the old
    // text behind. The file stays the same one and keeps its mode without further work.
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
      return errno;
    }
  }
  int error = 0;
  // A write may take fewer bytes than offered: if 4096 of 10000 are taken, the next round offers
  // the remaining 5904. An interrupted call leaves the position unchanged and is simply repeated.
  for (size_t written = 0; written < length && !error;) {
    ssize_t n = ::write(fd, bytes + written, length - written);
    if (n < 0) {
      if (errno != EINTR) error = errno;
    } else {
      written += static_cast<size_t>(n);
    }
  }
  // The mask drops the file type and keeps the permission bits: a mode of 0100640 becomes 0640. A
  // file that did not exist before keeps the mode from open, which the umask has reduced.
  if (!error && replace && existed && ::fchmod(fd, old.st_mode & 07777) != 0) {
    error = errno;
  }
  // The data must reach the disk before the rename; otherwise a crash could leave the name
  // pointing at an incomplete file.
  if (!error && ::fsync(fd) != 0) {
    error = errno;
  }
  // Some file systems report a failed write only on close. An earlier error is kept, as it is
  // nearer to the cause.
  if (::close(fd) != 0 && !error) {
    error = errno;
  }
  if (replace) {
    // The rename swaps the files in one step, so a reader opens either the old text or the new
    // one.
    if (!error && ::rename(temporary.c_str(), path.c_str()) != 0) {
      error = errno;
    }
    if (error) {
      ::unlink(temporary.c_str());
    }
  }
  return error;
}

}  // namespace

// Holds the library state of one document. The document and the parser are owned and freed by
// Release; root and cursor merely point into the document and become invalid with it. The DOM
// implementation belongs to the library and is not freed here.
struct QvXMLDocument::Impl {
  std::string fileName;
  bool started = false;
  DOMImplementation* dom = nullptr;
  DOMLSParser* parser = nullptr;
  DOMDocument* document = nullptr;
  DOMElement* root = nullptr;
  DOMNode* cursor = nullptr;
  // The parser keeps only pointers to this object and to the resolver. They are members so that
  // they outlive the parser, which stays until Release.
  SecurityManager security;
  NoExternalResources resolver;

  // May be called repeatedly, since the pointers are cleared. Afterwards the null document makes
  // the operations that need a tree refuse their work.
  void Release() {
    if (document) {
      document->release();
    }
    document = nullptr;
    root = nullptr;
    cursor = nullptr;
    if (parser) {
      parser->release();
    }
    parser = nullptr;
  }
};

namespace {

// Thrown inside an operation for a failure of its own; caught by Guarded.
struct Failure {
  std::string message;
  uint32_t code;
  // The line of the Refuse call, so that the stored error points there and not at the handler in
  // Guarded.
  uint32_t line;
};

// Being marked as not returning, it may end a lambda that otherwise has to return a value.
[[noreturn]] void Refuse(std::string message, uint32_t code, uint32_t line) {
  throw Failure{std::move(message), code, line};
}

// The cursor can rest on a node that is not an element, such as a comment, because the sibling and
// child moves pass over text only. Attribute access and searches by name then fail with an
// exception that Guarded records.
DOMElement* AsElement(DOMNode* node) {
  if (!node || node->getNodeType() != DOMNode::ELEMENT_NODE) {
    throw DOMException(DOMException::NOT_SUPPORTED_ERR, 0, XMLPlatformUtils::fgMemoryManager);
  }
  return static_cast<DOMElement*>(node);
}

}  // namespace

// The line comes from the caller because __LINE__ used here would name this function for every
// error. The last argument is 0, as these failures carry no system error.
uint32_t QvXMLDocument::Fail(const std::string& message, uint32_t code, uint32_t line) const {
  return SetErrorInfo(message.c_str(), code, __FILE__, line, 0);
}

// Runs one operation and lets no exception out. Failures raised by Refuse keep their own code and
// line, while library exceptions share one code and bring their message along. Guarded calls may
// be nested: the inner one has already stored the error and returns its code, which the outer
// operation passes on.
template <typename Operation>
uint32_t QvXMLDocument::Guarded(Operation operation) const {
  try {
    return operation();
  } catch (const Failure& failure) {
    return Fail(failure.message, failure.code, failure.line);
  } catch (const DOMException& e) {
    return Fail(MessageOf(e.getMessage()), QV_RESULT_UNEXPECTED_EXCEPTION, __LINE__);
  } catch (const XMLException& e) {
    return Fail(MessageOf(e.getMessage()), QV_RESULT_UNEXPECTED_EXCEPTION, __LINE__);
  } catch (const SAXException& e) {
    return Fail(MessageOf(e.getMessage()), QV_RESULT_UNEXPECTED_EXCEPTION, __LINE__);
  } catch (...) {
    return Fail("Unexpected exception", QV_RESULT_UNEXPECTED_EXCEPTION, __LINE__);
  }
}

// A macro rather than a function, so that __LINE__ names the operation that found no document. It
// throws through Refuse and therefore belongs inside a Guarded lambda.
#define QV_NEED_DOCUMENT()                                            \
  do {                                                                \
    if (!m_impl->document || !m_impl->cursor) {                       \
      Refuse("There is no document.", QV_RESULT_NOT_FOUND, __LINE__); \
    }                                                                 \
  } while (false)

QvXMLDocument::QvXMLDocument(const std::string& fileName) : m_impl(std::make_unique<Impl>()) {
  m_impl->fileName = fileName;
  std::vector<char> target(4096);
  // When the file is a shell link, its target takes the place of the given name; a negative result
  // leaves the name as it was.
  if (qv::utils::ResolveShellLink(fileName.c_str(), target.data(), target.size()) >= 0) {
    m_impl->fileName = target.data();
  }
  // Held to the end of the constructor, so it covers both the start of the library and the lookup
  // of the implementation.
  std::lock_guard<std::mutex> lock(LibraryMutex());
  try {
    XMLPlatformUtils::Initialize();
    // Set only after Initialize has returned, so that the destructor calls Terminate just for a
    // start that succeeded.
    m_impl->started = true;
    m_impl->dom = DOMImplementationRegistry::getDOMImplementation(u"Core");
  } catch (const XMLException& e) {
    // The constructor stores the failure instead of throwing it. The null implementation then
    // makes LoadDocument and CreateDocument refuse.
    Fail(MessageOf(e.getMessage()), QV_RESULT_UNEXPECTED_EXCEPTION, __LINE__);
  } catch (...) {
    Fail("Unexpected exception", QV_RESULT_UNEXPECTED_EXCEPTION, __LINE__);
  }
}

QvXMLDocument::~QvXMLDocument() {
  // The tree and the parser must go before Terminate, because freeing them still needs the running
  // library.
  m_impl->Release();
  if (m_impl->started) {
    std::lock_guard<std::mutex> lock(LibraryMutex());
    XMLPlatformUtils::Terminate();
  }
}

uint32_t QvXMLDocument::LoadDocument() {
  return Guarded([&]() -> uint32_t {
    // The old tree is dropped before anything is checked, so a failed load leaves no document
    // rather than the previous one.
    m_impl->Release();
    if (!m_impl->dom) {
      Refuse("Could not open the file ", QV_RESULT_CANNOT_OPEN_FILE, __LINE__);
    }
    // A file: URL names a local path; no other URL is read.
    std::string path = m_impl->fileName;
    if (path.rfind("file://", 0) == 0) {
      path.erase(0, 7);
    } else if (path.find("://") != std::string::npos) {
      Refuse("Could not open the file ", QV_RESULT_CANNOT_OPEN_FILE, __LINE__);
    }
    std::error_code ignored;
    // Folders, pipes and missing files are turned away before the parser sees them. The form with
    // an error code answers false where the other one would throw.
    if (!std::filesystem::is_regular_file(path, ignored)) {
      Refuse("Could not open the file ", QV_RESULT_CANNOT_OPEN_FILE, __LINE__);
    }
    m_impl->parser = m_impl->dom->createLSParser(DOMImplementationLS::MODE_SYNCHRONOUS, nullptr);
    DOMConfiguration* config = m_impl->parser->getDomConfig();
    // The document then belongs to this object and not to the parser, which is why Release frees
    // both.
    config->setParameter(XMLUni::fgXercesUserAdoptsDOMDocument, true);
    // Names are taken as written: a prefix nobody declared is no error.
    config->setParameter(XMLUni::fgDOMNamespaces, false);
    // The following settings keep the parse within the one file: no external DTD or schema is
    // loaded, the resolver answers other requests with empty text, and the security manager limits
    // how far entities may expand.
    config->setParameter(XMLUni::fgXercesLoadExternalDTD, false);
    config->setParameter(XMLUni::fgXercesLoadSchema, false);
    config->setParameter(XMLUni::fgXercesDisableDefaultEntityResolution, true);
    config->setParameter(XMLUni::fgDOMResourceResolver, static_cast<DOMLSResourceResolver*>(&m_impl->resolver));
    config->setParameter(XMLUni::fgXercesSecurityManager, &m_impl->security);
    FirstError errors;
    config->setParameter(XMLUni::fgDOMErrorHandler, static_cast<DOMErrorHandler*>(&errors));

    std::u16string file = ToXml(path);
    LocalFileInputSource source(file.c_str());
    // The wrapper does not adopt the source, because both are local objects and the source is
    // destroyed by its own scope.
    Wrapper4InputSource input(&source, false);
    try {
      m_impl->document = m_impl->parser->parse(&input);
    } catch (...) {
      // The handler is a local object but the parser lives on, so it is detached on this path too;
      // otherwise the parser would keep a dangling pointer.
      config->setParameter(XMLUni::fgDOMErrorHandler, static_cast<DOMErrorHandler*>(nullptr));
      throw;
    }
    config->setParameter(XMLUni::fgDOMErrorHandler, static_cast<DOMErrorHandler*>(nullptr));
    // The parser may hand back a partial tree even after an error. It is released here, and the
    // pointer is cleared so that Release does not free it a second time.
    if (errors.failed) {
      if (m_impl->document) {
        m_impl->document->release();
        m_impl->document = nullptr;
      }
      Refuse(errors.message, QV_RESULT_UNEXPECTED_EXCEPTION, __LINE__);
    }
    if (!m_impl->document || !m_impl->document->getDocumentElement()) {
      if (m_impl->document) {
        m_impl->document->release();
        m_impl->document = nullptr;
      }
      Refuse("Could not open the file ", QV_RESULT_CANNOT_OPEN_FILE, __LINE__);
    }
    // Set last, so root and cursor are non-null only for a completely loaded document.
    m_impl->root = m_impl->document->getDocumentElement();
    m_impl->cursor = m_impl->root;
    return QV_RESULT_OK;
  });
}

uint32_t QvXMLDocument::CreateDocument(const std::string& rootName) {
  return Guarded([&]() -> uint32_t {
    m_impl->Release();
    if (!m_impl->dom) {
      Refuse("Could not open the file ", QV_RESULT_CANNOT_OPEN_FILE, __LINE__);
    }
    std::u16string space = ToXml("file://" + m_impl->fileName);
    std::u16string name = ToXml(rootName);
    // An invalid root name makes the library throw before the assignment, so the document stays
    // null. The file itself is not touched until WriteToFile.
    m_impl->document = m_impl->dom->createDocument(space.c_str(), name.c_str(), nullptr);
    m_impl->root = m_impl->document->getDocumentElement();
    m_impl->cursor = m_impl->root;
    return QV_RESULT_OK;
  });
}

uint32_t QvXMLDocument::WriteToFile() {
  return Guarded([&]() -> uint32_t {
    QV_NEED_DOCUMENT();
    std::string path = m_impl->fileName;
    size_t scheme = path.find("://");
    if (scheme != std::string::npos) {
      path.erase(0, scheme + 3);
    }
    // Needed because the file is normally replaced by a rename, which depends on the rights of the
    // folder and would succeed on a read-only file.
    if (qv::platform::IsReadOnlyFile(path)) {
      Refuse("Cannot write over read-only file!", QV_RESULT_FILE_ERROR, __LINE__);
    }
    DOMLSSerializer* writer = m_impl->dom->createLSSerializer();
    DOMLSOutput* output = m_impl->dom->createLSOutput();
    // The text is first built in memory, so an exception during serialization leaves the file on
    // disk as it was.
    MemBufFormatTarget target;
    try {
      DOMConfiguration* config = writer->getDomConfig();
      config->setParameter(XMLUni::fgDOMWRTFormatPrettyPrint, true);
      config->setParameter(XMLUni::fgDOMWRTXercesPrettyPrint, false);
      output->setByteStream(&target);
      writer->write(m_impl->document, output);
    } catch (...) {
      // The library objects have no owner that would free them, so they are released here before
      // the exception moves on to Guarded.
      output->release();
      writer->release();
      throw;
    }
    output->release();
    writer->release();
    int error = WriteFileContents(path, target.getRawBuffer(), target.getLen());
    if (error) {
      // Calls SetErrorInfo directly, since Fail would drop the errno of the failed write.
      return SetErrorInfo(("Cannot write the file " + path).c_str(), QV_RESULT_FILE_ERROR, __FILE__, __LINE__,
                          static_cast<uint32_t>(error));
    }
    return QV_RESULT_OK;
  });
}

// Elements.

uint32_t QvXMLDocument::CreateElement(const std::string& name) {
  return Guarded([&]() -> uint32_t {
    QV_NEED_DOCUMENT();
    std::u16string tag = ToXml(name);
    // A new element takes the default namespace of its parent (the root of a
    // created document has one), so that the file declares it once.
    const XMLCh* space = m_impl->cursor->getNamespaceURI();
    // A name with a prefix, such as "x:item", is created without a namespace, because the parent's
    // default namespace does not apply to it.
    DOMElement* element = (space && *space && tag.find(u':') == std::u16string::npos)
                              ? m_impl->document->createElementNS(space, tag.c_str())
                              : m_impl->document->createElement(tag.c_str());
    m_impl->cursor->appendChild(element);
    // The new element becomes the cursor, so further calls fill it until GotoParentElement leads
    // back. If the library refuses the name or the insertion, the cursor has not moved.
    m_impl->cursor = element;
    return QV_RESULT_OK;
  });
}

// Without this overload a string literal would choose the bool version, since a pointer converts
// to bool before it converts to std::string. Null is taken as empty text.
uint32_t QvXMLDocument::CreateElement(const std::string& name, const char* value) {
  return CreateElement(name, std::string(value ? value : ""));
}

uint32_t QvXMLDocument::CreateElement(const std::string& name, const std::string& value) {
  // Remembered because the call below moves the cursor to the new element. Putting it back lets
  // callers add several valued elements side by side under the same parent.
  DOMNode* cursor = m_impl->cursor;
  uint32_t result = CreateElement(name);
  if (result != QV_RESULT_OK) {
    return result;
  }
  result = SetValue(value);
  m_impl->cursor = cursor;
  return result;
}

// The overloads below differ only in how FormatValue renders their type; creating the element is
// left to the string version.
template <typename T>
uint32_t QvXMLDocument::CreateTyped(const std::string& name, T value) {
  return CreateElement(name, qv::utils::FormatValue(value));
}

uint32_t QvXMLDocument::CreateElement(const std::string& name, char value) { return CreateTyped(name, value); }
uint32_t QvXMLDocument::CreateElement(const std::string& name, unsigned char value) { return CreateTyped(name, value); }
uint32_t QvXMLDocument::CreateElement(const std::string& name, short value) { return CreateTyped(name, value); }
uint32_t QvXMLDocument::CreateElement(const std::string& name, unsigned short value) {
  return CreateTyped(name, value);
}
uint32_t QvXMLDocument::CreateElement(const std::string& name, int value) { return CreateTyped(name, value); }
uint32_t QvXMLDocument::CreateElement(const std::string& name, unsigned int value) { return CreateTyped(name, value); }
uint32_t QvXMLDocument::CreateElement(const std::string& name, long value) { return CreateTyped(name, value); }
uint32_t QvXMLDocument::CreateElement(const std::string& name, unsigned long value) { return CreateTyped(name, value); }
uint32_t QvXMLDocument::CreateElement(const std::string& name, float value) { return CreateTyped(name, value); }
uint32_t QvXMLDocument::CreateElement(const std::string& name, double value) { return CreateTyped(name, value); }
uint32_t QvXMLDocument::CreateElement(const std::string& name, bool value) { return CreateTyped(name, value); }

uint32_t QvXMLDocument::DeleteElement() {
  return Guarded([&]() -> uint32_t {
    QV_NEED_DOCUMENT();
    DOMNode* element = m_impl->cursor;
    // Fetched before the removal, since a detached node has no siblings.
    DOMNode* following = element->getNextSibling();
    // Moves the cursor off the element before that is freed, and refuses the root, whose error is
    // then already stored.
    uint32_t result = GotoParentElement();
    if (result != QV_RESULT_OK) {
      return result;
    }
    DOMNode* parent = element->getParentNode();
    // Removing only detaches the node; release frees it. The parent is looked up beforehand
    // because a detached node has none.
    parent->removeChild(element)->release();
    // The indentation after the element goes with it; text that holds more
    // than blanks is content and stays.
    if (IsText(following) && IsBlank(following)) {
      parent->removeChild(following)->release();
    }
    return QV_RESULT_OK;
  });
}

uint32_t QvXMLDocument::SetName(const std::string& name) {
  return Guarded([&]() -> uint32_t {
    QV_NEED_DOCUMENT();
    std::u16string text = ToXml(name);
    m_impl->cursor->setNodeValue(text.c_str());
    return QV_RESULT_OK;
  });
}

uint32_t QvXMLDocument::GetName(std::string& name) const {
  return Guarded([&]() -> uint32_t {
    QV_NEED_DOCUMENT();
    name = FromXml(m_impl->cursor->getNodeName());
    return QV_RESULT_OK;
  });
}

// Without a document the answer is false, and the error is stored all the same.
bool QvXMLDocument::HasChildElements() const {
  bool has = false;
  Guarded([&]() -> uint32_t {
    QV_NEED_DOCUMENT();
    DOMNode* first = m_impl->cursor->getFirstChild();
    // A lone text node is the value of the element: "<a>x</a>" gives false. In "<a> <b/></a>" the
    // text is followed by a sibling, so the answer is true, and an empty element gives false.
    has = first && !(IsText(first) && !first->getNextSibling());
    return QV_RESULT_OK;
  });
  return has;
}

// Attributes.

uint32_t QvXMLDocument::SetAttribute(const std::string& name, const char* value) {
  return SetAttribute(name, std::string(value ? value : ""));
}

uint32_t QvXMLDocument::SetAttribute(const std::string& name, const std::string& value) {
  return Guarded([&]() -> uint32_t {
    QV_NEED_DOCUMENT();
    std::u16string key = ToXml(name);
    std::u16string text = ToXml(value);
    // An attribute of the same name is overwritten. On a cursor that is not an element AsElement
    // throws.
    AsElement(m_impl->cursor)->setAttribute(key.c_str(), text.c_str());
    return QV_RESULT_OK;
  });
}

uint32_t QvXMLDocument::SetAttribute(const std::string& name, char value) {
  return SetAttribute(name, qv::utils::FormatValue(value));
}
uint32_t QvXMLDocument::SetAttribute(const std::string& name, unsigned char value) {
  return SetAttribute(name, qv::utils::FormatValue(value));
}
uint32_t QvXMLDocument::SetAttribute(const std::string& name, short value) {
  return SetAttribute(name, qv::utils::FormatValue(value));
}
uint32_t QvXMLDocument::SetAttribute(const std::string& name, unsigned short value) {
  return SetAttribute(name, qv::utils::FormatValue(value));
}
uint32_t QvXMLDocument::SetAttribute(const std::string& name, int value) {
  return SetAttribute(name, qv::utils::FormatValue(value));
}
uint32_t QvXMLDocument::SetAttribute(const std::string& name, unsigned int value) {
  return SetAttribute(name, qv::utils::FormatValue(value));
}
uint32_t QvXMLDocument::SetAttribute(const std::string& name, long value) {
  return SetAttribute(name, qv::utils::FormatValue(value));
}
uint32_t QvXMLDocument::SetAttribute(const std::string& name, unsigned long value) {
  return SetAttribute(name, qv::utils::FormatValue(value));
}
uint32_t QvXMLDocument::SetAttribute(const std::string& name, float value) {
  return SetAttribute(name, qv::utils::FormatValue(value));
}
uint32_t QvXMLDocument::SetAttribute(const std::string& name, double value) {
  return SetAttribute(name, qv::utils::FormatValue(value));
}
uint32_t QvXMLDocument::SetAttribute(const std::string& name, bool value) {
  return SetAttribute(name, qv::utils::FormatValue(value));
}

uint32_t QvXMLDocument::RemoveAttribute(const std::string& name) {
  return Guarded([&]() -> uint32_t {
    QV_NEED_DOCUMENT();
    std::u16string key = ToXml(name);
    // Removing an attribute that is not there is no error in the DOM.
    AsElement(m_impl->cursor)->removeAttribute(key.c_str());
    return QV_RESULT_OK;
  });
}

uint32_t QvXMLDocument::GetAttribute(const std::string& name, std::string& value) const {
  return Guarded([&]() -> uint32_t {
    QV_NEED_DOCUMENT();
    std::u16string key = ToXml(name);
    // The DOM answers a missing attribute with empty text, so the result is the same for a missing
    // and an empty attribute, and the call succeeds for both.
    value = FromXml(AsElement(m_impl->cursor)->getAttribute(key.c_str()));
    return QV_RESULT_OK;
  });
}

// Reads the attribute as text, then parses it as T. A failed read returns its own error and leaves
// the value untouched. Bad form and excess range get separate messages, chosen by the type and
// completed with the attribute's name.
template <typename T>
uint32_t QvXMLDocument::GetAttributeTyped(const std::string& name, T& value) const {
  std::string text;
  uint32_t result = GetAttribute(name, text);
  if (result != QV_RESULT_OK) {
    return result;
  }
  qv::utils::ReadTexts texts = qv::utils::TextsOf(T());
  switch (qv::utils::ReadValue(text, value)) {
    case qv::utils::ReadOutcome::kBadForm:
      return Fail(qv::utils::FillText(texts.attributeForm, name), QV_RESULT_INVALID_ARGUMENT, __LINE__);
    case qv::utils::ReadOutcome::kOutOfRange:
      return Fail(qv::utils::FillText(texts.attributeRange, name), QV_RESULT_INVALID_ARGUMENT, __LINE__);
    default:
      return QV_RESULT_OK;
  }
}

uint32_t QvXMLDocument::GetAttribute(const std::string& name, char& value) const {
  return GetAttributeTyped(name, value);
}
uint32_t QvXMLDocument::GetAttribute(const std::string& name, unsigned char& value) const {
  return GetAttributeTyped(name, value);
}
uint32_t QvXMLDocument::GetAttribute(const std::string& name, short& value) const {
  return GetAttributeTyped(name, value);
}
uint32_t QvXMLDocument::GetAttribute(const std::string& name, unsigned short& value) const {
  return GetAttributeTyped(name, value);
}
uint32_t QvXMLDocument::GetAttribute(const std::string& name, int& value) const {
  return GetAttributeTyped(name, value);
}
uint32_t QvXMLDocument::GetAttribute(const std::string& name, unsigned int& value) const {
  return GetAttributeTyped(name, value);
}
uint32_t QvXMLDocument::GetAttribute(const std::string& name, long& value) const {
  return GetAttributeTyped(name, value);
}
uint32_t QvXMLDocument::GetAttribute(const std::string& name, unsigned long& value) const {
  return GetAttributeTyped(name, value);
}
uint32_t QvXMLDocument::GetAttribute(const std::string& name, float& value) const {
  return GetAttributeTyped(name, value);
}
uint32_t QvXMLDocument::GetAttribute(const std::string& name, double& value) const {
  return GetAttributeTyped(name, value);
}
uint32_t QvXMLDocument::GetAttribute(const std::string& name, bool& value) const {
  return GetAttributeTyped(name, value);
}

// Values.

uint32_t QvXMLDocument::SetValue(const char* value) { return SetValue(std::string(value ? value : "")); }

uint32_t QvXMLDocument::SetValue(const std::string& value) {
  return Guarded([&]() -> uint32_t {
    QV_NEED_DOCUMENT();
    std::u16string text = ToXml(value);
    // An existing first text node is rewritten in place, so elements after it stay. An element
    // without children gets a new text node.
    DOMNode* first = m_impl->cursor->getFirstChild();
    if (first) {
      first->setNodeValue(text.c_str());
    } else {
      m_impl->cursor->appendChild(m_impl->document->createTextNode(text.c_str()));
    }
    return QV_RESULT_OK;
  });
}

uint32_t QvXMLDocument::SetValue(char value) { return SetValue(qv::utils::FormatValue(value)); }
uint32_t QvXMLDocument::SetValue(unsigned char value) { return SetValue(qv::utils::FormatValue(value)); }
uint32_t QvXMLDocument::SetValue(short value) { return SetValue(qv::utils::FormatValue(value)); }
uint32_t QvXMLDocument::SetValue(unsigned short value) { return SetValue(qv::utils::FormatValue(value)); }
uint32_t QvXMLDocument::SetValue(int value) { return SetValue(qv::utils::FormatValue(value)); }
uint32_t QvXMLDocument::SetValue(unsigned int value) { return SetValue(qv::utils::FormatValue(value)); }
uint32_t QvXMLDocument::SetValue(long value) { return SetValue(qv::utils::FormatValue(value)); }
uint32_t QvXMLDocument::SetValue(unsigned long value) { return SetValue(qv::utils::FormatValue(value)); }
uint32_t QvXMLDocument::SetValue(float value) { return SetValue(qv::utils::FormatValue(value)); }
uint32_t QvXMLDocument::SetValue(double value) { return SetValue(qv::utils::FormatValue(value)); }
uint32_t QvXMLDocument::SetValue(bool value) { return SetValue(qv::utils::FormatValue(value)); }

uint32_t QvXMLDocument::GetValue(std::string& value) const {
  return Guarded([&]() -> uint32_t {
    QV_NEED_DOCUMENT();
    // The root is taken as a container only, so asking for its value is refused even if it holds
    // text.
    if (m_impl->cursor == m_impl->root) {
      Refuse("Top-level element does not have a value", QV_RESULT_NOT_FOUND, __LINE__);
    }
    DOMNode* first = m_impl->cursor->getFirstChild();
    // Only the first child counts: "<a>x<b/></a>" gives "x", while an empty element or one that
    // starts with another element gives empty text and still succeeds.
    value = IsText(first) ? FromXml(first->getNodeValue()) : std::string();
    return QV_RESULT_OK;
  });
}

// The counterpart of GetAttributeTyped for the cursor's element. It goes through the string
// version, so the refusal for the root applies to numbers and flags as well.
template <typename T>
uint32_t QvXMLDocument::GetValueTyped(T& value) const {
  std::string text;
  uint32_t result = GetValue(text);
  if (result != QV_RESULT_OK) {
    return result;
  }
  std::string name;
  // The name is needed only to complete the messages below.
  GetName(name);
  qv::utils::ReadTexts texts = qv::utils::TextsOf(T());
  switch (qv::utils::ReadValue(text, value)) {
    case qv::utils::ReadOutcome::kBadForm:
      return Fail(qv::utils::FillText(texts.elementForm, name), QV_RESULT_INVALID_ARGUMENT, __LINE__);
    case qv::utils::ReadOutcome::kOutOfRange:
      return Fail(qv::utils::FillText(texts.elementRange, name), QV_RESULT_INVALID_ARGUMENT, __LINE__);
    default:
      return QV_RESULT_OK;
  }
}

uint32_t QvXMLDocument::GetValue(char& value) const { return GetValueTyped(value); }
uint32_t QvXMLDocument::GetValue(unsigned char& value) const { return GetValueTyped(value); }
uint32_t QvXMLDocument::GetValue(short& value) const { return GetValueTyped(value); }
uint32_t QvXMLDocument::GetValue(unsigned short& value) const { return GetValueTyped(value); }
uint32_t QvXMLDocument::GetValue(int& value) const { return GetValueTyped(value); }
uint32_t QvXMLDocument::GetValue(unsigned int& value) const { return GetValueTyped(value); }
uint32_t QvXMLDocument::GetValue(long& value) const { return GetValueTyped(value); }
uint32_t QvXMLDocument::GetValue(unsigned long& value) const { return GetValueTyped(value); }
uint32_t QvXMLDocument::GetValue(float& value) const { return GetValueTyped(value); }
uint32_t QvXMLDocument::GetValue(double& value) const { return GetValueTyped(value); }
uint32_t QvXMLDocument::GetValue(bool& value) const { return GetValueTyped(value); }

// Looks at another element for a moment: it moves the cursor, reads with the overload that fits T
// and puts the cursor back. Seen from outside the position is unchanged, which is what lets the
// method be const.
template <typename T>
uint32_t QvXMLDocument::GetNamedValue(const std::string& name, T& value) const {
  DOMNode* cursor = m_impl->cursor;
  // When the search fails the cursor has not moved, so returning without restoring it is correct.
  uint32_t result = const_cast<QvXMLDocument*>(this)->GotoElement(name);
  if (result != QV_RESULT_OK) {
    return result;
  }
  result = GetValue(value);
  // Restored whether or not the value could be read.
  m_impl->cursor = cursor;
  return result;
}

uint32_t QvXMLDocument::GetValue(const std::string& name, std::string& value) const {
  return GetNamedValue(name, value);
}
uint32_t QvXMLDocument::GetValue(const std::string& name, char& value) const { return GetNamedValue(name, value); }
uint32_t QvXMLDocument::GetValue(const std::string& name, unsigned char& value) const {
  return GetNamedValue(name, value);
}
uint32_t QvXMLDocument::GetValue(const std::string& name, short& value) const { return GetNamedValue(name, value); }
uint32_t QvXMLDocument::GetValue(const std::string& name, unsigned short& value) const {
  return GetNamedValue(name, value);
}
uint32_t QvXMLDocument::GetValue(const std::string& name, int& value) const { return GetNamedValue(name, value); }
uint32_t QvXMLDocument::GetValue(const std::string& name, unsigned int& value) const {
  return GetNamedValue(name, value);
}
uint32_t QvXMLDocument::GetValue(const std::string& name, long& value) const { return GetNamedValue(name, value); }
uint32_t QvXMLDocument::GetValue(const std::string& name, unsigned long& value) const {
  return GetNamedValue(name, value);
}
uint32_t QvXMLDocument::GetValue(const std::string& name, float& value) const { return GetNamedValue(name, value); }
uint32_t QvXMLDocument::GetValue(const std::string& name, double& value) const { return GetNamedValue(name, value); }
uint32_t QvXMLDocument::GetValue(const std::string& name, bool& value) const { return GetNamedValue(name, value); }

// Cursor.

uint32_t QvXMLDocument::GotoParentElement() {
  return Guarded([&]() -> uint32_t {
    QV_NEED_DOCUMENT();
    // The parent of the root is the document node, which is not an element, so the cursor must not
    // climb above the root.
    if (m_impl->cursor == m_impl->root) {
      Refuse("Top-level element does not have a parent element", QV_RESULT_NOT_FOUND, __LINE__);
    }
    m_impl->cursor = m_impl->cursor->getParentNode();
    return QV_RESULT_OK;
  });
}

uint32_t QvXMLDocument::GotoElement(const std::string& name) {
  return Guarded([&]() -> uint32_t {
    QV_NEED_DOCUMENT();
    std::u16string tag = ToXml(name);
    // The search covers descendants at any depth in document order, without the cursor's own
    // element. From a in "<a><b><c/></b><c/></a>" the name "c" therefore leads to the one inside
    // b.
    DOMNodeList* found = AsElement(m_impl->cursor)->getElementsByTagName(tag.c_str());
    if (!found || found->getLength() == 0) {
      Refuse("Element \"" + name + "\" does not exists.", QV_RESULT_NOT_FOUND, __LINE__);
    }
    m_impl->cursor = found->item(0);
    return QV_RESULT_OK;
  });
}

uint32_t QvXMLDocument::GotoElement(const std::string& name, const std::string& attribute, const std::string& value) {
  return Guarded([&]() -> uint32_t {
    QV_NEED_DOCUMENT();
    std::u16string tag = ToXml(name);
    std::u16string key = ToXml(attribute);
    std::u16string wanted = ToXml(value);
    DOMNodeList* found = AsElement(m_impl->cursor)->getElementsByTagName(tag.c_str());
    // This message means that the name does not occur below the cursor at all; the one at the end
    // means that no child carries the wanted attribute value.
    if (!found || found->getLength() == 0) {
      Refuse("Element \"" + name + "\" does not exists.", QV_RESULT_NOT_FOUND, __LINE__);
    }
    for (XMLSize_t i = 0; i < found->getLength(); ++i) {
      auto* element = static_cast<DOMElement*>(found->item(i));
      // Unlike the search by name alone, only direct children qualify. The attribute must really
      // exist, because a missing one reads as empty text and would match a search for an empty
      // value.
      if (element->getParentNode() == m_impl->cursor && element->getAttributeNode(key.c_str()) &&
          wanted == element->getAttribute(key.c_str())) {
        m_impl->cursor = element;
        return QV_RESULT_OK;
      }
    }
    Refuse("Element \"" + name + "\" with attribute \"" + attribute + "\"=\"" + value + "\" does not exists.",
           QV_RESULT_NOT_FOUND, __LINE__);
  });
}

uint32_t QvXMLDocument::GotoPreviousElement() {
  return Guarded([&]() -> uint32_t {
    QV_NEED_DOCUMENT();
    DOMNode* node = m_impl->cursor->getPreviousSibling();
    // One text node, usually the indentation between two elements, is passed over. In "<a/> <b/>"
    // the step from b crosses the blank and reaches a.
    if (IsText(node)) {
      node = node->getPreviousSibling();
    }
    // The cursor is assigned only after this check, so at the first sibling it stays where it was.
    if (!node) {
      Refuse("There is no element previous to \"" + FromXml(m_impl->cursor->getNodeName()) + "\".", QV_RESULT_NOT_FOUND,
             __LINE__);
    }
    m_impl->cursor = node;
    return QV_RESULT_OK;
  });
}

uint32_t QvXMLDocument::GotoNextElement() {
  return Guarded([&]() -> uint32_t {
    QV_NEED_DOCUMENT();
    DOMNode* node = m_impl->cursor->getNextSibling();
    // Mirrors GotoPreviousElement: one text node is skipped. A loop over siblings can run until
    // this call returns an error, and the cursor then still stands on the last one.
    if (IsText(node)) {
      node = node->getNextSibling();
    }
    if (!node) {
      Refuse("There is no element after \"" + FromXml(m_impl->cursor->getNodeName()) + "\".", QV_RESULT_NOT_FOUND,
             __LINE__);
    }
    m_impl->cursor = node;
    return QV_RESULT_OK;
  });
}

uint32_t QvXMLDocument::GotoFirstChild() {
  return Guarded([&]() -> uint32_t {
    QV_NEED_DOCUMENT();
    DOMNode* node = m_impl->cursor->getFirstChild();
    // Leading text is skipped, so an element that holds only a value, such as "<a>x</a>", counts
    // as having no child and the cursor stays on it.
    if (IsText(node)) {
      node = node->getNextSibling();
    }
    if (!node) {
      Refuse("There is no child element to \"" + FromXml(m_impl->cursor->getNodeName()) + "\".", QV_RESULT_NOT_FOUND,
             __LINE__);
    }
    m_impl->cursor = node;
    return QV_RESULT_OK;
  });
}

uint32_t QvXMLDocument::GotoLastChild() {
  return Guarded([&]() -> uint32_t {
    QV_NEED_DOCUMENT();
    DOMNode* node = m_impl->cursor->getLastChild();
    // The text before the closing tag is skipped in the same way; in "<a><b/> </a>" the blank
    // comes last and the cursor goes to b.
    if (IsText(node)) {
      node = node->getPreviousSibling();
    }
    if (!node) {
      Refuse("There is no child element to \"" + FromXml(m_impl->cursor->getNodeName()) + "\".", QV_RESULT_NOT_FOUND,
             __LINE__);
    }
    m_impl->cursor = node;
    return QV_RESULT_OK;
  });
}
