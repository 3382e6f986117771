#pragma once
// The aggregator the registry makes for a form packet with an ACTION: it folds every record
// dispatched under one key straight into the form's variables, newest bar in row 0. Action 1
// makes tick bars, 2 time bars on a term grid within the code's trading session, 3 stores a
// record into every table row of its code, 4 writes a ring of rows and 5 builds a
// volume-at-price table. All slot arithmetic is on 32-bit values. UI thread only.

#include "IZelRTI.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CZelRTI : public IZelRTI {
public:
    CZelRTI() = default;
    ~CZelRTI() override;
    CZelRTI(const CZelRTI&) = delete;
    CZelRTI& operator=(const CZelRTI&) = delete;

    void SetTerm(int action, int term, std::vector<CZelRTRecord>* records, const std::string& codeItem,
                 const std::string& timeItem) override;
    void SetItemFormVars(std::vector<IZelFormVar*>* variables) override;
    int SetBaseTime(int hhmmss) override;
    void DO(std::vector<CZelRTRecord>* records) override;
    void Reserved4() override {}
    void Reserved5(std::vector<CZelRTRecord>*) override {}
    void SetForm(IZelForm* form) override { m_pForm = form; }
    IZelForm* GetForm() override { return m_pForm; }
    void AddRef() override { ++m_nRef; }
    int Release() override { return --m_nRef; }
    int IsNextTerm(int time) override;
    int IsSpecialTime(int time) override;
    int TimeToSeconds(int value, int flag) override;
    int GetTermTime(int time, int k) override;

private:
    // The variable of an OHLC slot, or null when the form names none.
    IZelFormVar* Slot(size_t slot) const { return slot < m_arrItemVar.size() ? m_arrItemVar[slot] : nullptr; }
    // A slot variable that holds at least one row, or null.
    IZelFormVar* SlotWithRow(size_t slot) const;

    // Bars (actions 1 and 2).
    void NewBar(std::vector<CZelRTRecord>& records);
    void StartBar();
    void UpdateBar(std::vector<CZelRTRecord>& records);
    void UpdateOHLC();
    void UpdateTimeBar(std::vector<CZelRTRecord>& records);
    void FillGap(int time);
    void InsertEmptyBars(int count, int barTime);
    // Every value of the records at a row of its targets: inserted, or stored over the row.
    void InsertValues(std::vector<CZelRTRecord>& records, size_t layout, int row);
    void StoreValues(std::vector<CZelRTRecord>& records, size_t layout, int row);
    void Ring(std::vector<CZelRTRecord>& records);
    void UpdateRowsByCode(std::vector<CZelRTRecord>& records);
    void UpdateVolAtPrice(std::vector<CZelRTRecord>& records);
    void AddVolAtPrice(int32_t price, int32_t quantity);

    // Trading sessions (action 2).
    void LoadSessionTimes(const std::string& code);
    void SelectSession(int time);
    // The definition variable of the item of that name, the last layout record's find winning.
    static IZelFormVar* FindItemVar(std::vector<CZelRTRecord>& records, const std::string& name);
    // Seconds since midnight as a clock number hhmmss, wrapped into one day.
    static int SecondsToClock(long long seconds);

    std::string m_strKey;
    std::string m_strTime;
    std::string m_strCode;
    std::string m_strMarket;
    int m_nAction = 0;
    int m_nTerm = 0;
    int m_nTickLeft = 0;
    int m_nRing = 0;
    int m_nRingPos = 0;
    int m_bRingFill = 1;
    int m_nLastBase = 0;
    int m_nStart = 32400;
    int m_nEnd = 48600;
    std::vector<std::string> m_arrSessionStart;
    std::vector<std::string> m_arrSessionEnd;
    IZelForm* m_pForm = nullptr;
    std::vector<IZelFormVar*> m_arrItemVar;
    std::vector<CZelRTRecord> m_arrRecord;
    IZelFormVar* m_pTimeVar = nullptr;
    IZelFormVar* m_pCodeVar = nullptr;
    IZelFormVar* m_pFormCodeVar = nullptr;
    int m_nRef = 0;
    // The session lists in seconds (start, end), parsed once per code rather than per record.
    std::vector<std::pair<int, int>> m_sessionSeconds;
};
