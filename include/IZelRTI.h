#pragma once
// A time-bar aggregator: folds the real-time records dispatched under one key into a form's
// variables (bars, rows by code, a ring of rows, volume at price) for one form packet. The
// real-time registry makes one per key of a packet registered with an ACTION of 1 to 5.
// Operations in their designed slot order.

#include "RTPacket.h"

#include <vector>

class IZelForm;
class IZelFormVar;

class IZelRTI {
public:
    // action 1 tick bars, 2 time bars, 3 rows by code, 4 ring of rows, 5 volume at price.
    virtual void SetTerm(int action, int term, std::vector<CZelRTRecord>* records,
                         const std::string& codeItem, const std::string& timeItem) = 0;
    // The form's 20 OHLC slots; called before SetTerm.
    virtual void SetItemFormVars(std::vector<IZelFormVar*>* variables) = 0;
    // The session start as hhmmss; returns it in seconds.
    virtual int SetBaseTime(int hhmmss) = 0;
    // Folds the record just decoded into the definition's records.
    virtual void DO(std::vector<CZelRTRecord>* records) = 0;
    virtual void Reserved4() = 0;
    virtual void Reserved5(std::vector<CZelRTRecord>* records) = 0;
    virtual void SetForm(IZelForm* form) = 0;
    virtual IZelForm* GetForm() = 0;
    virtual void AddRef() = 0;
    // The count after the decrement.
    virtual int Release() = 0;
    virtual int IsNextTerm(int time) = 0;
    virtual int IsSpecialTime(int time) = 0;
    virtual int TimeToSeconds(int value, int flag) = 0;
    virtual int GetTermTime(int time, int k) = 0;
    // The registry frees the aggregators it made.
    virtual ~IZelRTI() = default;
};
