#include "ZelCommon/XMLNode.h"

#include "XMLText.h"

#include <strings.h>
#include <tinyxml2.h>

using zel::xml::ToDom;
using zel::xml::ToEngine;

namespace {

void CollectText(const tinyxml2::XMLNode* node, std::string& out) {
    for (const tinyxml2::XMLNode* child = node->FirstChild(); child; child = child->NextSibling()) {
        if (child->ToText())
            out += child->Value();
        else if (child->ToElement())
            CollectText(child, out);
    }
}

}  // namespace

CXMLNode::CXMLNode(std::shared_ptr<tinyxml2::XMLDocument> document, tinyxml2::XMLNode* node)
    : m_document(node ? std::move(document) : nullptr), m_node(node) {}

CXMLNode::Type CXMLNode::GetType() const {
    if (!m_node)
        return Null;
    if (m_node->ToElement())
        return Element;
    if (m_node->ToText())
        return Text;
    if (m_node->ToComment())
        return Comment;
    return Other;
}

std::string CXMLNode::GetName() const {
    switch (GetType()) {
    case Element:
        return ToEngine(m_node->Value());
    case Text:
        return "#text";
    case Comment:
        return "#comment";
    default:
        return {};
    }
}

std::string CXMLNode::GetText() const {
    if (!m_node)
        return {};
    if (m_node->ToText())
        return ToEngine(m_node->Value());
    std::string utf8;
    CollectText(m_node, utf8);
    return ToEngine(utf8.c_str());
}

void CXMLNode::SetText(const std::string& text) {
    if (!m_node)
        return;
    if (m_node->ToText()) {
        m_node->SetValue(ToDom(text).c_str());
        return;
    }
    m_node->DeleteChildren();
    if (!text.empty())
        m_node->InsertEndChild(m_node->GetDocument()->NewText(ToDom(text).c_str()));
}

bool CXMLNode::HasAttr(const std::string& name) const {
    const tinyxml2::XMLElement* e = m_node ? m_node->ToElement() : nullptr;
    return e && e->FindAttribute(ToDom(name).c_str());
}

std::string CXMLNode::GetAttr(const std::string& name) const {
    const tinyxml2::XMLElement* e = m_node ? m_node->ToElement() : nullptr;
    return e ? ToEngine(e->Attribute(ToDom(name).c_str())) : std::string();
}

std::string CXMLNode::GetAttrNoCase(const std::string& name) const {
    const tinyxml2::XMLElement* e = m_node ? m_node->ToElement() : nullptr;
    if (!e)
        return {};
    std::string dom = ToDom(name);
    for (const tinyxml2::XMLAttribute* a = e->FirstAttribute(); a; a = a->Next())
        if (strcasecmp(a->Name(), dom.c_str()) == 0)
            return ToEngine(a->Value());
    return {};
}

CXMLNode::Attributes CXMLNode::GetAttrs() const {
    Attributes attrs;
    const tinyxml2::XMLElement* e = m_node ? m_node->ToElement() : nullptr;
    for (const tinyxml2::XMLAttribute* a = e ? e->FirstAttribute() : nullptr; a; a = a->Next())
        attrs.emplace_back(ToEngine(a->Name()), ToEngine(a->Value()));
    return attrs;
}

void CXMLNode::SetAttr(const std::string& name, const std::string& value) {
    if (tinyxml2::XMLElement* e = m_node ? m_node->ToElement() : nullptr)
        e->SetAttribute(ToDom(name).c_str(), ToDom(value).c_str());
}

void CXMLNode::RemoveAttr(const std::string& name) {
    if (tinyxml2::XMLElement* e = m_node ? m_node->ToElement() : nullptr)
        e->DeleteAttribute(ToDom(name).c_str());
}

CXMLNode CXMLNode::GetParent() const {
    tinyxml2::XMLNode* parent = m_node ? m_node->Parent() : nullptr;
    if (parent && parent->ToElement() && !*parent->Value())
        parent = nullptr;  // the holder of a removed node
    return CXMLNode(m_document, parent);
}

CXMLNode CXMLNode::GetFirstChild() const { return CXMLNode(m_document, m_node ? m_node->FirstChild() : nullptr); }
CXMLNode CXMLNode::GetNextSibling() const { return CXMLNode(m_document, m_node ? m_node->NextSibling() : nullptr); }

std::vector<CXMLNode> CXMLNode::GetChildren() const {
    std::vector<CXMLNode> children;
    for (tinyxml2::XMLNode* c = m_node ? m_node->FirstChild() : nullptr; c; c = c->NextSibling())
        children.emplace_back(m_document, c);
    return children;
}

std::vector<CXMLNode> CXMLNode::GetChildElements() const {
    std::vector<CXMLNode> children;
    for (tinyxml2::XMLElement* c = m_node ? m_node->FirstChildElement() : nullptr; c; c = c->NextSiblingElement())
        children.emplace_back(m_document, c);
    return children;
}

CXMLNode CXMLNode::AppendChild(const CXMLNode& child) {
    if (!m_node || !child.m_node)
        return {};
    tinyxml2::XMLNode* node = child.m_node;
    if (node->GetDocument() != m_node->GetDocument())
        node = node->DeepClone(m_node->GetDocument());
    return CXMLNode(m_document, m_node->InsertEndChild(node));
}

void CXMLNode::RemoveChild(const CXMLNode& child) {
    // Handles to the removed node stay valid: it moves under a nameless element that belongs to
    // the document but to no tree, and lives as long as the document.
    if (m_node && child.m_node && child.m_node->Parent() == m_node)
        m_node->GetDocument()->NewElement("")->InsertEndChild(child.m_node);
}

CXMLNode CXMLNode::Clone() const {
    return m_node ? CXMLNode(m_document, m_node->DeepClone(m_node->GetDocument())) : CXMLNode();
}
