#pragma once
// What a tree of the generator or the log viewer shows, as text a test compares.

#include <QTreeWidget>

#include <functional>
#include <string>
#include <vector>

using Texts = std::vector<std::string>;

// The tree's labels, one per node in display order, indented by level.
inline Texts TreeLabels(QTreeWidget* tree) {
    Texts labels;
    std::function<void(QTreeWidgetItem*, const std::string&)> walk = [&](QTreeWidgetItem* node,
                                                                         const std::string& indent) {
        labels.push_back(indent + node->text(0).toStdString());
        for (int i = 0; i < node->childCount(); ++i) walk(node->child(i), indent + "  ");
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i) walk(tree->topLevelItem(i), "");
    return labels;
}
