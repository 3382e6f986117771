#pragma once
// The one reader of XML configuration: forms, registries, menus, layouts, palettes, code-table
// descriptions and settings files. Prefers the compressed .fgx twin of a .xml name, reads .fgx
// files through the codec module, reports parse errors in message boxes, and searches, creates,
// deletes and saves nodes. Names and values are engine text (Big5); files may be UTF-8, UTF-16
// or Big5 as their declaration says.

#include "ZelCommon/xml/XMLNode.h"
#include "ZelCommon/ZelCommonApi.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class ZEL_COMMON_API CXMLParser {
public:
    CXMLParser();
    virtual ~CXMLParser();
    CXMLParser(const CXMLParser&) = delete;
    CXMLParser& operator=(const CXMLParser&) = delete;

    // Opens name, or its .fgx twin when name ends in exactly ".xml" and the twin exists.
    bool Open(const std::string& name, bool showMessages = true);
    // Opens exactly that file; an .fgx name goes through the codec.
    bool OpenNoPrefer(const std::string& name, bool showMessages = true);
    // A file that the codec cannot unpack (damaged, or past the form limit plain or unpacked)
    // is refused with a box that says so; a missing one fails without a word.
    bool OpenFGX(const std::string& name);
    // The box text of a screen's form refused for its size or its damage (engine text).
    static std::string RefusedFormText(const std::string& code);
    // Parses engine text from memory.
    bool loadXML(const std::string& text);
    // True when the file exists and parses; never shows a message and keeps the root.
    bool FindXMLFile(const std::string& name);
    // Names beginning with "http" are never fetched: nothing is loaded.
    bool OpenURL(const std::string&) { return true; }
    bool CreateXMLDocument();

    CXMLNode GetRoot() const { return m_root; }
    const std::string& GetFileName() const { return m_strFileName; }

    // The first direct child whose name equals tag without regard to case.
    static CXMLNode FindNodeByTag(const CXMLNode& node, const std::string& tag);
    // "A.B.ATTR.value": the first element reached from node by the child names A/B (node itself
    // when there are none) with an attribute ATTR equal to value, both without regard to case.
    CXMLNode FindNodeByTagAttr(const CXMLNode& node, const std::string& path) const;
    // The same search over the whole document: A may stand anywhere.
    CXMLNode FindNodeByTagAttr(const std::string& path) const;

    using Attributes = CXMLNode::Attributes;
    // Creates an element with text and attributes, appends it to parent and then indents what
    // follows it; returns the new element.
    CXMLNode AddToChild(CXMLNode& parent, const std::string& tag, const std::string& text,
                        const Attributes& attributes = {});
    // Creates the same element without attaching it.
    bool Add(CXMLNode& node, const std::string& tag, const std::string& text, const Attributes& attributes = {});
    // Appends a line feed and one tab per level of node.
    void AddTab(CXMLNode& node);
    // Removes the node from its parent.
    void Del(CXMLNode& node);

    // Writes the document as UTF-8 through a temporary file; false, writing nothing, when no
    // document was loaded (the last open failed) or the write failed.
    bool save(const std::string& file);
    bool save();

    // Gives back the codec module (at shutdown).
    static void ClearZelCmpr();

private:
    bool Parse(std::string_view utf8, const std::string& reportName, bool showMessages, bool keepRoot = false);
    // Parses a file; found tells a missing file from one that does not parse.
    bool ParseFile(const std::string& name, bool showMessages, bool keepRoot, bool& found);
    // The outcome of the parse just made of utf8: the report of an error, or the new root.
    bool Parsed(std::string_view utf8, const std::string& reportName, bool showMessages, bool keepRoot);
    CXMLNode InFindNode(bool anywhere, const CXMLNode& node, const std::string& path) const;
    CXMLNode NewElement(const std::string& tag, const std::string& text, const Attributes& attributes);

    std::string m_strFileName;
    CXMLNode m_root;
    std::shared_ptr<tinyxml2::XMLDocument> m_document;
    bool m_bLoaded = false;
};
