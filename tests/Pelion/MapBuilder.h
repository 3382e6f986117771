#pragma once
// A bus map built field by field for the map-topic tests, with streams of any element types.

#include "msgbus/BusContainer.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

class MapBuilder {
public:
    using Element = std::variant<double, int32_t, int64_t, uint32_t, const char*>;

    MapBuilder() { CBusContainer::CreateMap(m_map, m_buffer.data(), m_buffer.size()); }
    MapBuilder& Int(const char* name, int32_t value) { return Added(m_map.AddInt32(name, value)); }
    MapBuilder& Int16(const char* name, int16_t value) { return Added(m_map.AddInt16(name, value)); }
    MapBuilder& Uint32(const char* name, uint32_t value) { return Added(m_map.AddUint32(name, value)); }
    MapBuilder& Int64(const char* name, int64_t value) { return Added(m_map.AddInt64(name, value)); }
    MapBuilder& Double(const char* name, double value) { return Added(m_map.AddDouble(name, value)); }
    MapBuilder& String(const char* name, const std::string& value) {
        return Added(m_map.AddString(name, value));
    }
    MapBuilder& Char(const char* name, char value) { return Added(m_map.AddChar(name, value)); }
    MapBuilder& Stream(const char* name, const std::vector<Element>& elements) {
        std::vector<char> buffer(64 + 32 * elements.size());
        CBusContainer stream;
        CBusContainer::CreateStream(stream, buffer.data(), buffer.size());
        for (const Element& e : elements) {
            if (const auto* d = std::get_if<double>(&e)) stream.AddDouble(nullptr, *d);
            if (const auto* i = std::get_if<int32_t>(&e)) stream.AddInt32(nullptr, *i);
            if (const auto* w = std::get_if<int64_t>(&e)) stream.AddInt64(nullptr, *w);
            if (const auto* u = std::get_if<uint32_t>(&e)) stream.AddUint32(nullptr, *u);
            if (const auto* t = std::get_if<const char*>(&e)) stream.AddString(nullptr, *t);
        }
        stream.CloseMapStream();
        return Added(m_map.AddContainer(name, stream));
    }
    const CBusContainer& Map() {
        if (!m_closed) m_map.CloseMapStream();
        m_closed = true;
        return m_map;
    }
    bool Ok() const { return m_ok; }

private:
    MapBuilder& Added(int result) {
        m_ok = m_ok && result == kBusOk;
        return *this;
    }
    std::vector<char> m_buffer = std::vector<char>(64 * 1024);
    CBusContainer m_map;
    bool m_closed = false;
    bool m_ok = true;
};
