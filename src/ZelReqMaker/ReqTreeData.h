#pragma once
// What the nodes of the generator's trees carry. A node owns its record: it goes with the node.

#include "ZelReqMaker/ReqMakerApi.h"

#include <QTreeWidgetItem>

#include <optional>
#include <string>

struct ZelRecord;
struct ZelRequest;

// A node of the input or output tree: the top node stands for the working request, a record
// node for one of its records; an item node reaches its item through its parent and index.
struct ReqTreeData {
    enum Kind { kTop = 0, kRecord = 1, kItem = 2 };
    int m_nIndex = 0; // the record's place in its list, or the item's in its record
    int m_nKind = kTop;
    ZelRequest* m_pRequest = nullptr; // top node
    ZelRecord* m_pRecord = nullptr;   // record node
};

class CReqTreeNode : public QTreeWidgetItem {
public:
    explicit CReqTreeNode(const ReqTreeData& data) : m_data(data) {}
    ReqTreeData m_data;
};

// One field of the dictionary, held by its leaf.
struct CDictionaryData {
    std::string m_strName; // engine text
    int m_nType = 0;
    int m_nLen = 0;
};

class CDictionaryNode : public QTreeWidgetItem {
public:
    std::optional<CDictionaryData> m_data; // leaves only
};

// The record of a generator tree node; null for a node of another tree.
inline ReqTreeData* GetTreeData(QTreeWidgetItem* node) {
    auto* own = dynamic_cast<CReqTreeNode*>(node);
    return own ? &own->m_data : nullptr;
}
