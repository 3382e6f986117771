#pragma once
// The codes the user entered recently, per market, newest first, kept from one run to the
// next in Data/UserDef/ZelCodeComboHistoy.xml. Process-wide; used on the main application's
// user-interface thread.

#include "ZelCode/ZelCodeApi.h"

#include <string>
#include <vector>

class ZEL_CODE_API CZelCodeHistory {
public:
    virtual ~CZelCodeHistory() = default;

    // Replaces the history with the file's entries, leaving out codes the table no longer lists.
    static void ReadHistory();
    static void WriteHistory();
    // Puts the code at the front; a market keeps at most 21 codes.
    static void AddHistory(const std::string& market, const std::string& code, const std::string& name);
    // Appends the codes and names of the given markets, newest first. Empty names are unused.
    static void LoadHistory(std::vector<std::string>* codes, std::vector<std::string>* names,
                            const std::string& market1, const std::string& market2, const std::string& market3);
    // The code an input of these markets starts with.
    static std::string GetLastCode(const std::string& market1, const std::string& market2,
                                   const std::string& market3);
    // 1 when the market is loaded and no longer lists the code.
    static int IsOldCode(const std::string& market, const std::string& code);
    static void InitCodeSet() {}

    // The entries, newest first (tests and callers that show the whole list).
    static const std::vector<std::string>& Codes() { return m_arrHistCode; }
    static const std::vector<std::string>& Names() { return m_arrHistName; }
    static const std::vector<std::string>& Markets() { return m_arrHistMarket; }
    // An empty history that has read no file (tests).
    static void Reset();

private:
    static std::string FilePath();
    static void RemoveAt(size_t index);

    static std::vector<std::string> m_arrHistCode;
    static std::vector<std::string> m_arrHistName;
    static std::vector<std::string> m_arrHistMarket;
    // The file could not be parsed: it is kept until the history has something to save.
    static bool m_bUnreadableFile;
};
