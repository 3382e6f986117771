#pragma once
// One account group: its name and its accounts in the order they were added. Assigning a group
// appends the other group's accounts to this one's (it does not empty this one first), which is
// how a group's list grows by one account at a time.

#include "ZelUserInfo.h"

#include <string>
#include <utility>
#include <vector>

struct ZelAccGroupInfo {
    std::string m_strGroup;
    std::vector<ZelAccInfo> m_arrAccInfo;

    ZelAccGroupInfo() = default;
    explicit ZelAccGroupInfo(std::string name) : m_strGroup(std::move(name)) {}
    ZelAccGroupInfo(const ZelAccGroupInfo&) = default;
    ZelAccGroupInfo& operator=(const ZelAccGroupInfo& other) {
        // Copied first: a group assigned to itself doubles its accounts, as any append would.
        const std::vector<ZelAccInfo> added = other.m_arrAccInfo;
        m_strGroup = other.m_strGroup;
        m_arrAccInfo.insert(m_arrAccInfo.end(), added.begin(), added.end());
        return *this;
    }
};
