#pragma once
// One owned byte string with the conversions the signing component uses for every DER, PFX and
// signature blob: Base64, upper-case hexadecimal and whole-file reading and writing. Storage
// is the content and two zero bytes, so a text produced into the buffer (Base64, hexadecimal,
// a deciphered password, UTF-16) can be used as a zero-terminated text as it is.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CByteBuffer {
public:
    CByteBuffer() = default;
    CByteBuffer(const CByteBuffer&) = default;
    CByteBuffer& operator=(const CByteBuffer&);
    CByteBuffer(CByteBuffer&& other) noexcept;
    CByteBuffer& operator=(CByteBuffer&& other) noexcept;
    // Passwords and keys pass through buffers: the bytes are wiped when freed.
    ~CByteBuffer();

    // Null when empty.
    const unsigned char* Data() const { return m_storage.empty() ? nullptr : m_storage.data(); }
    unsigned char* Data() { return m_storage.empty() ? nullptr : m_storage.data(); }
    int32_t Length() const { return m_storage.empty() ? 0 : static_cast<int32_t>(m_storage.size() - 2); }
    bool Empty() const { return m_storage.empty(); }
    std::string_view View() const { return {reinterpret_cast<const char*>(Data()), static_cast<size_t>(Length())}; }
    std::string Str() const { return std::string(View()); }

    // Frees the content; false and empty for a length of 0 or less, else length zero bytes.
    bool Reset(int32_t length = 0);
    // False, content unchanged, for null bytes or a count below 1.
    bool Append(const void* bytes, int32_t count);
    // Reset to count bytes, then the bytes in reverse order (little-endian numbers of the
    // platform to big-endian ones).
    bool AssignReversed(const void* bytes, int32_t count);
    // Reset to a copy of the bytes; false (empty) for null bytes or a count below 1.
    bool Assign(const void* bytes, int32_t count);
    bool Assign(std::string_view bytes) { return Assign(bytes.data(), static_cast<int32_t>(bytes.size())); }

    // Content := Base64 text of the bytes (no line breaks); false for null bytes or count 0.
    bool ToBase64(const void* bytes, int32_t count);
    // Content := the decoded text; a PEM-style armour ("-----BEGIN ...-----" lines) is
    // stripped first. False for an empty text, a broken armour or an empty body.
    bool FromBase64(std::string_view text);
    // Content := two upper-case hexadecimal digits per byte; false for null bytes or count 0.
    bool ToHex(const void* bytes, int32_t count);

    // Content := the whole file (engine path); false for an empty path, a missing, unreadable
    // or empty file.
    bool ReadFile(const std::string& path);
    // Writes the content to the file (owner read and write only), replacing it whole; false for
    // an empty path or an empty buffer.
    bool WriteFile(const std::string& path) const;

private:
    void Wipe();

    std::vector<unsigned char> m_storage;
};
