#pragma once
// A query definition: the TR request behind a DDE topic, its input items (the request's input
// record) and output items (the reply's layout, and the values the links receive). Item numbers
// run from 0 in document order. Texts are engine text (Big5).

#include <map>
#include <string>
#include <utility>
#include <vector>

class CTRQueryItem {
public:
    std::string m_strName;
    std::string m_strType;  // "int", "char" or empty (its bytes are skipped in a reply)
    int m_nLength = 0;      // bytes in the record
    std::string m_strFormat;  // display format of an output item
    std::string m_strValue;   // the current display value

    // The type of a TYPE attribute: "1" and "2" are "int", "4" is "char", anything else empty.
    static std::string TypeOf(const std::string& code);
};

// Where an item lies in a real-time record.
struct CRTLayoutItem {
    std::string m_strType;  // "int", "char" or empty
    int m_nOffset = 0;
    int m_nLength = 0;
};

class CTRQuery {
public:
    using Items = std::map<int, CTRQueryItem>;

    // A deep copy of other: a topic works on its own copy of the master.
    void CopyFrom(const CTRQuery& other);
    // The output item whose name equals item when both are upper-cased, first in number order.
    CTRQueryItem* FindOutItem(const std::string& item);

    std::string m_strName;  // the TR code the replies carry
    Items m_mapInItems;
    Items m_mapOutItems;

    // The output items a real-time layout holds, with their places: worked out at the first
    // record of that layout, since records come at quote rate. Not copied.
    struct CRTPlaces {
        const void* layout = nullptr;
        unsigned generation = 0;
        std::vector<std::pair<CTRQueryItem*, const CRTLayoutItem*>> items;
    };
    CRTPlaces m_rtPlaces;
};
