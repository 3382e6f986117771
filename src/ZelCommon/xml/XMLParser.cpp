#include "ZelCommon/xml/XMLParser.h"

#include "IZelCmpr.h"
#include "XMLText.h"
#include "ZelCommon/files/EnvMgr.h"
#include "ZelCommon/files/FileBytes.h"
#include "ZelCommon/files/RegularFile.h"
#include "ZelCommon/system/ModuleLoader.h"
#include "ZelCommon/system/Prompt.h"
#include "ZelCommon/UtilLib.h"
#include "ZelCommon/files/ZelPath.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <strings.h>
#include <tinyxml2.h>

using zel::xml::ToDom;

namespace {

std::mutex g_codecMutex;
CModuleObject<IZelCmpr>& Codec() {
    static CModuleObject<IZelCmpr> codec;
    return codec;
}

bool EndsWith(const std::string& s, const char* tail) {
    size_t n = std::char_traits<char>::length(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

std::u16string Utf16FromBytes(std::string_view bytes, size_t start, bool bigEndian) {
    std::u16string text;
    text.reserve((bytes.size() - start) / 2);
    for (size_t i = start; i + 1 < bytes.size(); i += 2) {
        auto a = static_cast<uint8_t>(bytes[i]), b = static_cast<uint8_t>(bytes[i + 1]);
        text.push_back(static_cast<char16_t>(bigEndian ? (a << 8 | b) : (b << 8 | a)));
    }
    return text;
}

// The encoding named in the XML declaration, lower-cased; empty when none is named.
std::string DeclaredEncoding(std::string_view bytes) {
    if (bytes.compare(0, 5, "<?xml") != 0)
        return {};
    size_t end = bytes.find("?>");
    size_t at = bytes.find("encoding", 0);
    if (end == std::string::npos || at == std::string::npos || at > end)
        return {};
    size_t open = bytes.find_first_of("\"'", at);
    size_t close = open == std::string::npos ? open : bytes.find(bytes[open], open + 1);
    if (close == std::string::npos || close > end)
        return {};
    std::string name(bytes.substr(open + 1, close - open - 1));
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

bool IsUtf16(std::string_view bytes) {
    return bytes.size() >= 2 && ((static_cast<uint8_t>(bytes[0]) == 0xFF && static_cast<uint8_t>(bytes[1]) == 0xFE) ||
                                 (static_cast<uint8_t>(bytes[0]) == 0xFE && static_cast<uint8_t>(bytes[1]) == 0xFF));
}

bool HasUtf8Mark(std::string_view bytes) { return bytes.starts_with("\xEF\xBB\xBF"); }

bool IsBig5Declared(std::string_view bytes) {
    std::string encoding = DeclaredEncoding(bytes);
    return encoding == "big5" || encoding == "big-5" || encoding == "x-big5" || encoding == "cp950" ||
           encoding == "ms950" || encoding == "windows-950";
}

// The text of a file as UTF-8: UTF-16 by its byte-order mark, Big5 by its declaration, else UTF-8.
// UTF-8 is given as a view of the bytes; converted text is kept in store.
std::string_view FileTextAsUtf8(std::string_view bytes, std::string& store) {
    if (IsUtf16(bytes))
        return store = CUtilLib::UTF16toUTF8(Utf16FromBytes(bytes, 2, static_cast<uint8_t>(bytes[0]) == 0xFE));
    if (HasUtf8Mark(bytes))
        return bytes.substr(3);
    if (IsBig5Declared(bytes))
        return store = CUtilLib::ANSItoUTF8(bytes);
    return bytes;
}

// The bytes of the codec's NUL-terminated text: UTF-16 after a byte-order mark ends at a NUL
// code unit. The codec keeps a file's own encoding, so its text is then read as a file's is.
std::string_view CodecText(const char* buffer) {
    auto b0 = static_cast<uint8_t>(buffer[0]);
    auto b1 = b0 ? static_cast<uint8_t>(buffer[1]) : 0;
    if ((b0 == 0xFF && b1 == 0xFE) || (b0 == 0xFE && b1 == 0xFF)) {
        size_t length = 2;
        while (buffer[length] || buffer[length + 1])
            length += 2;
        return std::string_view(buffer, length);
    }
    return buffer;
}

// A file the codec refused: a screen's form (in a Form folder) by its number, another by its name.
std::string RefusedFileText(const std::string& name) {
    const std::filesystem::path path(name);
    if (strcasecmp(path.parent_path().filename().c_str(), "Form") == 0)
        return CXMLParser::RefusedFormText(path.stem().string());
    return CUtilLib::UTF8toANSI("檔案 ") + name + CUtilLib::UTF8toANSI(" 過大或已損毀");
}

// The file of that name, open for reading when it is a regular file.
CRegularFile OpenRegularFile(const std::string& name) { return CRegularFile(CZelPath::Resolve(name).string()); }

std::string ParseReport(std::string_view utf8, const std::string& reportName, int line,
                        const std::string& reason, int code) {
    size_t start = 0;
    for (int i = 1; i < line && start != std::string::npos; ++i) {
        start = utf8.find('\n', start);
        if (start != std::string::npos)
            ++start;
    }
    if (start == std::string::npos)
        start = utf8.size();
    size_t end = utf8.find('\n', start);
    std::string source(utf8.substr(start, end == std::string::npos ? std::string::npos : end - start));
    size_t blanks = source.find_first_not_of(" \t");
    source = blanks == std::string::npos ? std::string() : source.substr(blanks);
    while (!source.empty() && (source.back() == '\r' || source.back() == '\n'))
        source.pop_back();
    int linePos = blanks == std::string::npos ? 1 : static_cast<int>(blanks) + 1;
    char report[2048];
    std::snprintf(report, sizeof report,
                  "file    \t:  %s\npos     \t:  %d\ntext    \t:  %s\nreson   \t:  %s\nline    \t:  %d\nlinpos  \t:  %d\n"
                  "errcode \t: 0x%08x",
                  reportName.c_str(), static_cast<int>(start) + linePos, CUtilLib::UTF8toANSI(source).c_str(),
                  CUtilLib::UTF8toANSI(reason).c_str(), line, linePos, static_cast<unsigned>(code));
    return report;
}

// Where the text goes on outside the root element with more than markup: text, or a closing tag
// that nothing opened (the parser stops there and would silently drop the rest). The offset of
// the fault, or npos for a sound document. Runs over text the parser has accepted.
size_t StrayTopLevelContent(std::string_view utf8) {
    auto skipPast = [&](size_t from, const char* end) {
        size_t at = utf8.find(end, from);
        return at == std::string::npos ? utf8.size() : at + std::char_traits<char>::length(end);
    };
    int depth = 0;
    for (size_t pos = 0; pos < utf8.size();) {
        size_t open = utf8.find('<', pos);
        size_t textEnd = open == std::string::npos ? utf8.size() : open;
        if (depth == 0) {
            size_t content = utf8.find_first_not_of(" \t\r\n", pos);
            if (content < textEnd)
                return content;
        }
        if (open == std::string::npos)
            break;
        if (utf8.compare(open, 4, "<!--") == 0) {
            pos = skipPast(open + 4, "-->");
        } else if (utf8.compare(open, 9, "<![CDATA[") == 0) {
            pos = skipPast(open + 9, "]]>");
        } else if (utf8.compare(open, 2, "<?") == 0) {
            pos = skipPast(open + 2, "?>");
        } else if (utf8.compare(open, 2, "<!") == 0) {
            pos = skipPast(open + 2, ">");
        } else if (utf8.compare(open, 2, "</") == 0) {
            if (depth == 0)
                return open;
            --depth;
            pos = skipPast(open + 2, ">");
        } else {
            // A start tag: up to its '>' outside quoted attribute values.
            size_t at = open + 1;
            char quote = 0;
            for (; at < utf8.size() && (quote || utf8[at] != '>'); ++at)
                if (quote ? utf8[at] == quote : utf8[at] == '"' || utf8[at] == '\'')
                    quote = quote ? 0 : utf8[at];
            if (at < utf8.size() && utf8[at - 1] != '/')
                ++depth;
            pos = at + 1;
        }
    }
    return std::string::npos;
}

// True when the '&' at i begins a reference the parser expands: one of the five named entities
// or a character reference.
bool IsReference(std::string_view text, size_t i) {
    std::string_view rest = text.substr(i + 1);
    for (std::string_view name : {"amp;", "lt;", "gt;", "quot;", "apos;"})
        if (rest.starts_with(name))
            return true;
    if (!rest.starts_with('#'))
        return false;
    const bool hex = rest.size() > 1 && rest[1] == 'x';
    size_t digits = hex ? 2 : 1;
    while (digits < rest.size() && std::isxdigit(static_cast<unsigned char>(rest[digits])) &&
           (hex || std::isdigit(static_cast<unsigned char>(rest[digits]))))
        ++digits;
    return digits > (hex ? 2u : 1u) && digits < rest.size() && rest[digits] == ';';
}

// The parser keeps an '&' that starts no reference as a literal, but after a line end or an
// entity has shortened the text it drops it and leaves a stale byte. Such ampersands are written
// as "&amp;" first (outside comments, CDATA sections and processing instructions), which reads
// as the same literal.
// The text to parse: utf8 itself, or the escaped copy kept in store.
std::string_view EscapeBareAmpersands(std::string_view utf8, std::string& store) {
    size_t first = 0;
    while ((first = utf8.find('&', first)) != std::string::npos && IsReference(utf8, first))
        ++first;
    if (first == std::string::npos)
        return utf8;  // the usual case: nothing to copy
    std::string out;
    out.reserve(utf8.size() + 64);
    for (size_t i = 0; i < utf8.size();) {
        const char* verbatimEnd = utf8.compare(i, 4, "<!--") == 0        ? "-->"
                                  : utf8.compare(i, 9, "<![CDATA[") == 0 ? "]]>"
                                  : utf8.compare(i, 2, "<?") == 0        ? "?>"
                                                                         : nullptr;
        if (verbatimEnd) {
            size_t end = utf8.find(verbatimEnd, i + 2);
            end = end == std::string::npos ? utf8.size() : end + std::char_traits<char>::length(verbatimEnd);
            out.append(utf8.substr(i, end - i));
            i = end;
        } else if (utf8[i] == '&' && !IsReference(utf8, i)) {
            out += "&amp;";
            ++i;
        } else {
            out += utf8[i++];
        }
    }
    return store = std::move(out);
}

int LineOf(std::string_view utf8, size_t offset) {
    return 1 + static_cast<int>(
                   std::count(utf8.begin(), utf8.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

void CollectNamed(tinyxml2::XMLElement* element, const char* name, std::vector<tinyxml2::XMLElement*>& out) {
    for (; element; element = element->NextSiblingElement()) {
        if (std::strcmp(element->Name(), name) == 0)
            out.push_back(element);
        CollectNamed(element->FirstChildElement(), name, out);
    }
}

}  // namespace

CXMLParser::CXMLParser() = default;
CXMLParser::~CXMLParser() = default;

bool CXMLParser::CreateXMLDocument() {
    m_document = std::make_shared<tinyxml2::XMLDocument>(true, tinyxml2::PRESERVE_WHITESPACE);
    m_bLoaded = false;
    return true;
}

bool CXMLParser::Parse(std::string_view utf8, const std::string& reportName, bool showMessages, bool keepRoot) {
    CreateXMLDocument();
    std::string escaped;
    utf8 = EscapeBareAmpersands(utf8, escaped);
    m_document->Parse(utf8.data(), utf8.size());
    return Parsed(utf8, reportName, showMessages, keepRoot);
}

bool CXMLParser::ParseFile(const std::string& name, bool showMessages, bool keepRoot, bool& found) {
    CreateXMLDocument();
    CRegularFile file = OpenRegularFile(name);
    found = file.IsOpen();
    if (!found)
        return false;
    // One read of the whole file; the parser copies it once into the buffer it parses in place.
    // The text itself is needed too: bare ampersands and content after the root element are
    // found in it. A file past the cap is one that cannot be read, refused before it is read.
    std::string bytes, converted;
    if (!file.ReadAll(bytes, CFileBytes::kFormLimit)) {
        if (showMessages)
            CPrompt::Show(RefusedFileText(name), "", zel::MB_OK);
        return false;
    }
    return Parse(FileTextAsUtf8(bytes, converted), name, showMessages, keepRoot);
}

bool CXMLParser::Parsed(std::string_view utf8, const std::string& reportName, bool showMessages, bool keepRoot) {
    if (m_document->Error()) {
        if (showMessages)
            CPrompt::Show(ParseReport(utf8, reportName, m_document->ErrorLineNum(), m_document->ErrorStr(),
                                      m_document->ErrorID()),
                          "", zel::MB_OK);
        return false;
    }
    if (size_t stray = StrayTopLevelContent(utf8); stray != std::string::npos) {
        m_document->Clear();
        if (showMessages)
            CPrompt::Show(ParseReport(utf8, reportName, LineOf(utf8, stray),
                                      "text or a closing tag outside the root element",
                                      tinyxml2::XML_ERROR_PARSING),
                          "", zel::MB_OK);
        return false;
    }
    if (!keepRoot)
        m_root = CXMLNode(m_document, m_document->RootElement());
    m_bLoaded = m_document->RootElement() != nullptr;
    return m_bLoaded;
}

bool CXMLParser::Open(const std::string& name, bool showMessages) {
    if (EndsWith(name, ".xml")) {
        std::string twin = name.substr(0, name.size() - 4) + ".fgx";
        if (CZelPath::Exists(twin))
            return OpenNoPrefer(twin, showMessages);
    }
    return OpenNoPrefer(name, showMessages);
}

bool CXMLParser::OpenNoPrefer(const std::string& name, bool showMessages) {
    if (EndsWith(name, ".fgx"))
        return OpenFGX(name);
    m_strFileName = name;
    bool found = false;
    if (ParseFile(name, true, false, found))
        return true;
    if (!found && showMessages)
        CPrompt::Show("file not found : " + name, "", zel::MB_OK);
    return false;
}

bool CXMLParser::OpenFGX(const std::string& name) {
    m_strFileName = name;
    m_bLoaded = false;  // the document still held is not that file's
    std::unique_ptr<char[]> buffer;
    bool libraryMissing = false;
    // The codec opens the file itself and would wait on a pipe: only a regular file goes to it.
    const bool regular = OpenRegularFile(name).IsOpen();
    {
        std::lock_guard lock(g_codecMutex);
        CModuleObject<IZelCmpr>& codec = Codec();
        if (!codec && codec.Loader().GetStatus() != CModuleLoader::FunctionMissing)
            libraryMissing = !codec.Create("ZelCmpr") && codec.Loader().GetStatus() == CModuleLoader::LibraryMissing;
        if (codec && regular)
            buffer.reset(codec->DecodeFile(CZelPath::Resolve(name).c_str()));
    }
    // Shown outside the lock: a message box runs an event loop, which may open another file.
    if (libraryMissing)
        CPrompt::Show(CModuleLoader::LibraryPath("ZelCmpr.dll", CEnvMgr::GetBinDir()) + "not found", "", zel::MB_OK);
    else if (!buffer && regular)
        CPrompt::Show(RefusedFileText(name), "", zel::MB_OK);
    std::string converted;
    return buffer && Parse(FileTextAsUtf8(CodecText(buffer.get()), converted), "memory", true);
}

std::string CXMLParser::RefusedFormText(const std::string& code) {
    return CUtilLib::UTF8toANSI("畫面 ") + code + CUtilLib::UTF8toANSI(" 檔案過大或已損毀");
}

bool CXMLParser::loadXML(const std::string& text) { return Parse(CUtilLib::ANSItoUTF8(text), "memory", true); }

bool CXMLParser::FindXMLFile(const std::string& name) {
    // Only a check: the document that the root belongs to stays the one that save writes.
    std::shared_ptr<tinyxml2::XMLDocument> document = m_document;
    bool loaded = m_bLoaded;
    bool found = false;
    bool parsed = ParseFile(name, false, true, found);
    m_document = std::move(document);
    m_bLoaded = loaded;
    return parsed;
}

CXMLNode CXMLParser::FindNodeByTag(const CXMLNode& node, const std::string& tag) {
    if (!node || tag.empty())
        return {};
    for (const CXMLNode& child : node.ChildElements())
        if (strcasecmp(child.GetName().c_str(), tag.c_str()) == 0)
            return child;
    return {};
}

CXMLNode CXMLParser::InFindNode(bool anywhere, const CXMLNode& node, const std::string& path) const {
    std::vector<std::string> parts;
    for (size_t start = 0;;) {
        size_t dot = path.find('.', start);
        parts.push_back(path.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    if (parts.size() < 2 || (anywhere && parts.size() < 3) || !node)
        return {};
    const std::string value = parts.back();
    const std::string attribute = parts[parts.size() - 2];
    std::vector<std::string> names(parts.begin(), parts.end() - 2);
    for (std::string& n : names)
        n = ToDom(n);

    std::vector<tinyxml2::XMLElement*> current;
    size_t first = 0;
    if (anywhere) {
        CollectNamed(node.Raw()->GetDocument()->RootElement(), names[0].c_str(), current);
        first = 1;
    } else if (tinyxml2::XMLElement* e = node.Raw()->ToElement()) {
        current.push_back(e);
    }
    for (size_t i = first; i < names.size(); ++i) {
        std::vector<tinyxml2::XMLElement*> next;
        for (tinyxml2::XMLElement* e : current)
            for (tinyxml2::XMLElement* c = e->FirstChildElement(names[i].c_str()); c;
                 c = c->NextSiblingElement(names[i].c_str()))
                next.push_back(c);
        current = std::move(next);
    }
    for (tinyxml2::XMLElement* e : current) {
        CXMLNode candidate(node.Document(), e);
        for (const auto& [name, text] : candidate.GetAttrs())
            if (strcasecmp(name.c_str(), attribute.c_str()) == 0 && strcasecmp(text.c_str(), value.c_str()) == 0)
                return candidate;
    }
    return {};
}

CXMLNode CXMLParser::FindNodeByTagAttr(const CXMLNode& node, const std::string& path) const {
    return InFindNode(false, node, path);
}

CXMLNode CXMLParser::FindNodeByTagAttr(const std::string& path) const {
    return m_document ? InFindNode(true, CXMLNode(m_document, m_document->RootElement()), path) : CXMLNode();
}

CXMLNode CXMLParser::NewElement(const std::string& tag, const std::string& text, const Attributes& attributes) {
    if (!m_document)
        CreateXMLDocument();
    CXMLNode element(m_document, m_document->NewElement(ToDom(tag).c_str()));
    if (!text.empty())
        element.SetText(text);
    for (const auto& [name, value] : attributes)
        element.SetAttr(name, value);
    return element;
}

CXMLNode CXMLParser::AddToChild(CXMLNode& parent, const std::string& tag, const std::string& text,
                                const Attributes& attributes) {
    if (!parent)
        return {};
    CXMLNode child = parent.AppendChild(NewElement(tag, text, attributes));
    AddTab(parent);
    return child;
}

bool CXMLParser::Add(CXMLNode& node, const std::string& tag, const std::string& text, const Attributes& attributes) {
    node = NewElement(tag, text, attributes);
    return true;
}

void CXMLParser::AddTab(CXMLNode& node) {
    if (!node)
        return;
    int levels = 0;
    for (tinyxml2::XMLNode* n = node.Raw(); n->Parent(); n = n->Parent())
        ++levels;
    std::string tabs = "\n" + std::string(static_cast<size_t>(levels), '\t');
    node.Raw()->InsertEndChild(node.Raw()->GetDocument()->NewText(tabs.c_str()));
}

void CXMLParser::Del(CXMLNode& node) {
    if (CXMLNode parent = node.GetParent())
        parent.RemoveChild(node);
}

bool CXMLParser::save(const std::string& file) {
    // After a failed open the document is empty or another file's: writing it would destroy the file.
    if (!m_document || !m_bLoaded)
        return false;
    // The text is written as UTF-8, so a declaration naming another encoding is put right.
    if (tinyxml2::XMLNode* first = m_document->FirstChild(); first && first->ToDeclaration()) {
        std::string declaration = first->Value();
        if (declaration.find("encoding") != std::string::npos &&
            DeclaredEncoding("<?" + declaration + "?>") != "utf-8")
            first->SetValue("xml version=\"1.0\" encoding=\"UTF-8\"");
    }
    tinyxml2::XMLPrinter printer(nullptr, true);
    m_document->Print(&printer);
    // A failed write (a full disk) leaves the old file as it was.
    return CFileBytes::WriteReplacing(CZelPath::Resolve(file).string(),
                                      std::string_view(printer.CStr(), static_cast<size_t>(printer.CStrSize() - 1)));
}

bool CXMLParser::save() { return save(m_strFileName); }

void CXMLParser::ClearZelCmpr() {
    std::lock_guard lock(g_codecMutex);
    Codec().Release();
}
