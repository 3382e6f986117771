#pragma once
// Text functions used across the system. Engine text is Big5 (code page 950) bytes in
// std::string; these conversions, which honour the installation's user-defined characters,
// are how text crosses into UTF-16 and UTF-8.

#include "ZelCommon/ZelCommonApi.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QFont;
class QImage;
struct CRect;

class ZEL_COMMON_API CUtilLib {
public:
    // Each conversion stops at the first NUL. Codes that cannot be converted become U+FFFD
    // (towards Unicode) or "?" (towards Big5).
    static std::u16string ANSItoUTF16(std::string_view big5);
    static std::string UTF16toANSI(std::u16string_view text);
    static std::string UTF16toUTF8(std::u16string_view text);
    static std::u16string UTF8toUTF16(std::string_view utf8);
    static std::string ANSItoUTF8(std::string_view big5);
    static std::string UTF8toANSI(std::string_view utf8);

    // Splits text at the separator ("," when 0) outside single quotes, which are dropped.
    // Items are stored from position 0 on; the list grows as needed but is not emptied first.
    static int GetArgs(const std::string& text, std::vector<std::string>& list, char separator = 0,
                       bool keepEmpty = false);
    static std::string JoinStr(const std::vector<std::string>& list, const std::string& separator);
    // Markup text for HTML texts and attributes in either kind of quote: & < > " ' as entities.
    // Big5 trail bytes never fall on these characters, so engine text passes whole.
    static std::string HtmlEscape(std::string_view text);

    // A reversible rearrangement of the hexadecimal digits of a short text (no key: it only
    // makes user ids usable as file-name parts).
    static std::string JEncode(const std::string& text);
    static std::string JDecode(const std::string& text);

    // Sends a trace record to a running "pyTrace" viewer when the trace channel is on.
    static void BrelTrace(const std::string& code, const std::string& text);
    // The 260-byte record: the text (at most 255 bytes, NUL-filled) and the code as a
    // little-endian 32-bit integer at offset 256.
    static std::string MakeTraceRecord(const std::string& code, const std::string& text);
    // The trace channel is off unless Data/Connect.ini has [Log] PyTrace=1. The messaging layer
    // installs the sender that delivers a record to a window by title.
    using TraceSender = std::function<void(const std::string& windowTitle, uint32_t id, const std::string& data)>;
    static void SetTraceSender(TraceSender sender);
    static void SetTraceEnabled(bool enabled);

    // The picture that follows the mouse while a text is dragged: the text centred on one line
    // in red on white inside a red frame, in the given font (the application's when null),
    // (text width + 6) x (text height + 5) pixels; the second form takes the rectangle's width
    // in place of the text's. Null when no picture can be made.
    static std::unique_ptr<QImage> MakeDragImage(const std::string& text, const QFont* font);
    static std::unique_ptr<QImage> MakeDragImage(const std::string& text, const QFont* font, const CRect& rect);

    // Byte-order swaps, one function under both names. Declared in parentheses so that the C
    // library's macros of the same names never expand here.
    static uint32_t(htonl)(uint32_t value);
    static uint32_t(ntohl)(uint32_t value);
    static uint16_t(htons)(uint16_t value);
    static uint16_t(ntohs)(uint16_t value);
};
