/*
 * Writes and reads containers of typed fields in MessagePack form: a map pairs each name with an
 * array of type code and value, a stream is a plain array of such pairs. CreateMap or CreateStream
 * puts an empty header into the caller's buffer, and every added field also updates the count
 * there, so the bytes form a complete container after each call. Open checks only the header;
 * fields are checked when ReadFieldAt reaches them, either in order through GetNextField or by
 * name through GetField. A container merely points into the caller's bytes, which must outlive it
 * and the text, binary data and inner containers read from it.
 */
#include "msgbus/BusContainer.h"

#include "BusError.h"
#include "msgbus/MsgPack.h"

#include <cstring>
#include <limits>

namespace {

// A written container starts with a 32-bit count header, patched on every add, so that its size
// need not be known in advance.
constexpr size_t kHeaderSize = 5;

// Writes the five-byte header of an empty container, then opens just those bytes, so that the
// reading state is set up as for a received one. A buffer of exactly five bytes is accepted but
// has no room for a field.
int Create(CBusContainer& container, void* buffer, size_t size, bool isMap) {
    if (!buffer) return BusError(kBusFail, BusSubCode::ParamNull, "no container buffer");
    if (size < kHeaderSize)
        return BusError(kBusFail, BusSubCode::InsufficientSpace, "container buffer too small");
    char* bytes = static_cast<char*>(buffer);
    // MessagePack's markers for a map and an array with a 32-bit count. The long form is used even
    // for few fields, because the header cannot grow once fields follow it.
    bytes[0] = static_cast<char>(isMap ? 0xdf : 0xdd);
    std::memset(bytes + 1, 0, 4);
    return CBusContainer::Open(container, {bytes, kHeaderSize}) == kBusOk ? kBusOk : kBusFail;
}

// Tells whether a decoded integer suits the declared type. The number is in i when isSigned, else
// in u. Unsigned types refuse anything that came as signed.
bool InRange(BusFieldType type, int64_t i, uint64_t u, bool isSigned) {
    auto fits = [&](auto lo, auto hi) {
        // An unsigned number cannot be below zero, so only the upper bound matters for it: 200
        // declared as Char fails against 127, while -5 is tested in i against both bounds.
        return isSigned ? i >= static_cast<int64_t>(lo) && i <= static_cast<int64_t>(hi)
                        : u <= static_cast<uint64_t>(hi) && static_cast<int64_t>(lo) <= 0;
    };
    switch (type) {
    case BusFieldType::Char:
        return fits(INT8_MIN, INT8_MAX);
    case BusFieldType::Int16:
        return fits(INT16_MIN, INT16_MAX);
    case BusFieldType::Uint16:
        return !isSigned && u <= UINT16_MAX;
    case BusFieldType::Int32:
        return fits(INT32_MIN, INT32_MAX);
    case BusFieldType::Uint32:
        return !isSigned && u <= UINT32_MAX;
    case BusFieldType::Int64:
        // Above INT64_MAX the later cast to int64_t would not keep the value.
        return isSigned || u <= static_cast<uint64_t>(INT64_MAX);
    case BusFieldType::Uint64:
        return !isSigned;
    default:
        return false;
    }
}

// Decides which member of BusField holds an integer: i for these types, u for the others.
// ReadFieldAt stores and GetInteger fetches by this same test, so a new integer type must be
// placed here correctly.
bool IsSignedType(BusFieldType type) {
    return type == BusFieldType::Char || type == BusFieldType::Int16 || type == BusFieldType::Int32 ||
           type == BusFieldType::Int64;
}

} // namespace

int CBusContainer::CreateMap(CBusContainer& map, void* buffer, size_t size) {
    if (Create(map, buffer, size, true) != kBusOk) return kBusFail;
    // Set only after Create, because Open inside it replaces the whole object with a fresh one. A
    // container that was merely opened has no m_buffer, and Add refuses it.
    map.m_buffer = static_cast<char*>(buffer);
    map.m_capacity = size;
    return kBusOk;
}

int CBusContainer::CreateStream(CBusContainer& stream, void* buffer, size_t size) {
    if (Create(stream, buffer, size, false) != kBusOk) return kBusFail;
    stream.m_buffer = static_cast<char*>(buffer);
    stream.m_capacity = size;
    return kBusOk;
}

// The count in the header is taken as claimed and not compared with the bytes that follow; the
// reading loops therefore also stop at m_size.
int CBusContainer::Open(CBusContainer& container, std::string_view bytes) {
    CMsgPackReader reader(bytes.data(), bytes.size());
    const MsgPackTag tag = reader.ReadTag();
    if (reader.Error() != MsgPackError::None ||
        (tag.type != MsgPackType::Map && tag.type != MsgPackType::Array))
        return BusError(kBusFail, BusSubCode::InvalidData, "not a map or stream");
    // Nothing is assigned before the header has passed, so a failed Open leaves the caller's
    // container as it was.
    container = CBusContainer{};
    container.m_data = bytes.data();
    container.m_size = bytes.size();
    container.m_count = tag.length;
    container.m_isMap = tag.type == MsgPackType::Map;
    // The offset of the first field depends on the header's form: 5 after the 32-bit header
    // written here, 1 after MessagePack's one-byte header for small containers.
    container.m_start = container.m_cursor = reader.Position() - bytes.data();
    return kBusOk;
}

// Appends one field. All checks come before the first change, so a refused field leaves size,
// count and bytes alone.
template <typename Write> int CBusContainer::Add(const char* name, BusFieldType type, Write write) {
    if (!m_buffer) return BusError(kBusFail, BusSubCode::ParamOutOfRange, "container is not being written");
    if (m_closed) return BusError(kBusFail, BusSubCode::ContainerClosed, "container is closed");
    const bool named = name && *name;
    // A map needs a name that is not empty; a stream takes only null or an empty one.
    if (m_isMap != named)
        return BusError(kBusFail, BusSubCode::ParamOutOfRange,
                        m_isMap ? "a map field needs a name" : "a stream field has no name");
    // One more field would turn the 32-bit count in the header back to 0.
    if (m_count == std::numeric_limits<uint32_t>::max())
        return BusError(kBusFail, BusSubCode::InsufficientSpace, "container is full");
    // Runs twice, first to count and then to write, so the write function passed in must produce
    // the same bytes both times.
    auto field = [&](CMsgPackWriter& writer) {
        if (named) writer.WriteStr(name);
        writer.StartArray(2);
        writer.WriteUint(static_cast<uint8_t>(type));
        write(writer);
    };
    // Measured first, so that a field that does not fit leaves even the unused bytes untouched.
    CMsgPackWriter counter;
    field(counter);
    // Compares with the room left instead of adding to m_size: the used size never exceeds the
    // capacity, so the subtraction cannot wrap.
    if (counter.Size() > m_capacity - m_size)
        return BusError(kBusFail, BusSubCode::InsufficientSpace, "field does not fit the container buffer");
    CMsgPackWriter writer(m_buffer + m_size, m_capacity - m_size);
    field(writer);
    m_size += writer.Size();
    ++m_count;
    // Puts the count into bytes 1 to 4, highest byte first: 258 becomes 00 00 01 02.
    for (int k = 0; k < 4; ++k)
        m_buffer[1 + k] = static_cast<char>(m_count >> (8 * (3 - k)));
    return kBusOk;
}

// The cast makes the sign the same on all platforms. Where plain char is unsigned, the byte 0xff
// would otherwise be written as 255, which the range check for Char refuses on reading.
int CBusContainer::AddChar(const char* name, char value) {
    return Add(name, BusFieldType::Char,
               [&](CMsgPackWriter& w) { w.WriteInt(static_cast<signed char>(value)); });
}
int CBusContainer::AddInt16(const char* name, int16_t value) {
    return Add(name, BusFieldType::Int16, [&](CMsgPackWriter& w) { w.WriteInt(value); });
}
int CBusContainer::AddUint16(const char* name, uint16_t value) {
    return Add(name, BusFieldType::Uint16, [&](CMsgPackWriter& w) { w.WriteUint(value); });
}
int CBusContainer::AddInt32(const char* name, int32_t value) {
    return Add(name, BusFieldType::Int32, [&](CMsgPackWriter& w) { w.WriteInt(value); });
}
int CBusContainer::AddUint32(const char* name, uint32_t value) {
    return Add(name, BusFieldType::Uint32, [&](CMsgPackWriter& w) { w.WriteUint(value); });
}
int CBusContainer::AddInt64(const char* name, int64_t value) {
    return Add(name, BusFieldType::Int64, [&](CMsgPackWriter& w) { w.WriteInt(value); });
}
int CBusContainer::AddUint64(const char* name, uint64_t value) {
    return Add(name, BusFieldType::Uint64, [&](CMsgPackWriter& w) { w.WriteUint(value); });
}
int CBusContainer::AddDouble(const char* name, double value) {
    return Add(name, BusFieldType::Double, [&](CMsgPackWriter& w) { w.WriteDouble(value); });
}
int CBusContainer::AddString(const char* name, std::string_view value) {
    return Add(name, BusFieldType::String, [&](CMsgPackWriter& w) { w.WriteStr(value); });
}
int CBusContainer::AddBinary(const char* name, std::string_view value) {
    return Add(name, BusFieldType::Binary, [&](CMsgPackWriter& w) { w.WriteBin(value); });
}
// Writes the inner container's present bytes into this buffer, header included. Fields added to it
// later do not show up here, so it should be filled first; it need not be closed.
int CBusContainer::AddContainer(const char* name, const CBusContainer& container) {
    if (!container.IsValid()) return BusError(kBusFail, BusSubCode::ParamNull, "no container to add");
    if (&container == this)
        return BusError(kBusFail, BusSubCode::ParamOutOfRange, "a container cannot hold itself");
    const BusFieldType type = container.m_isMap ? BusFieldType::Map : BusFieldType::Stream;
    return Add(name, type, [&](CMsgPackWriter& w) { w.WriteRaw(container.Bytes()); });
}

// Only bars further adds. The bytes need no finishing, since the count is already up to date, and
// reading goes on working.
int CBusContainer::CloseMapStream() {
    if (!IsValid()) return BusError(kBusFail, BusSubCode::ParamNull, "no container");
    m_closed = true;
    return kBusOk;
}

// Offset and index go back together, because GetNextField stops at whichever reaches its end
// first.
void CBusContainer::Rewind() {
    m_cursor = m_start;
    m_cursorIndex = 0;
}

// Decodes the field at offset and, on success, moves offset to the next one. GetNextField passes
// the container's cursor, GetField a local offset, so looking up a name does not disturb reading
// in order. After a failure name is untouched, but field may be partly filled.
int CBusContainer::ReadFieldAt(size_t& offset, BusField& field, std::string_view* name) const {
    CMsgPackReader reader(m_data + offset, m_size - offset);
    auto bad = [&](const char* what) {
        offset = m_size; // nothing after a damaged field can be trusted
        return BusError(kBusFail, BusSubCode::InvalidData, what);
    };
    std::string_view key;
    if (m_isMap) {
        const MsgPackTag keyTag = reader.ReadTag();
        if (keyTag.type != MsgPackType::Str) return bad("field name is not text");
        key = reader.ReadBytes(keyTag.length);
    }
    const MsgPackTag pair = reader.ReadTag();
    const MsgPackTag code = reader.ReadTag();
    // Exactly two elements, with a type code from 1 up to that of Map; this keeps the cast below
    // within the range of the field types.
    if (pair.type != MsgPackType::Array || pair.length != 2 || code.type != MsgPackType::Uint || code.u < 1 ||
        code.u > static_cast<uint8_t>(BusFieldType::Map))
        return bad("field is not a typed value");
    field = BusField{};
    field.type = static_cast<BusFieldType>(code.u);
    // Kept from before the value's tag is read, because an inner container needs its own header to
    // be opened.
    const char* valueStart = reader.Position();
    const MsgPackTag value = reader.ReadTag();
    switch (field.type) {
    case BusFieldType::Double:
        if (value.type != MsgPackType::Double) return bad("double field without a double");
        field.d = value.d;
        break;
    case BusFieldType::String:
    case BusFieldType::Binary:
        if (value.type != (field.type == BusFieldType::String ? MsgPackType::Str : MsgPackType::Bin))
            return bad("text or binary field of another kind");
        field.bytes = reader.ReadBytes(value.length);
        break;
    case BusFieldType::Stream:
    case BusFieldType::Map: {
        if (value.type != (field.type == BusFieldType::Map ? MsgPackType::Map : MsgPackType::Array))
            return bad("container field of another kind");
        // A second reader starts again at the inner header and runs over the whole value to find
        // where it ends. This shows that the bytes are well formed; the inner fields' types are
        // checked only when they are read.
        CMsgPackReader skipper(valueStart, m_data + m_size - valueStart);
        skipper.Skip();
        if (skipper.Error() != MsgPackError::None) return bad("container field is damaged");
        Open(field.container, {valueStart, static_cast<size_t>(skipper.Position() - valueStart)});
        // Continues behind the inner container; the first reader has passed only its header.
        reader = skipper;
        break;
    }
    default: {
        if (!value.IsInteger()) return bad("integer field without an integer");
        const bool isSigned = value.type == MsgPackType::Int;
        if (!InRange(field.type, value.i, value.u, isSigned)) return bad("integer field out of its range");
        // A signed type can arrive with an unsigned tag, for example Int32 holding 100. It still
        // goes to i, and InRange has already made sure that the cast keeps the value.
        if (IsSignedType(field.type))
            field.i = isSigned ? value.i : static_cast<int64_t>(value.u);
        else
            field.u = value.u;
    }
    }
    // Catches read errors not tested above, before offset moves and the name is handed out.
    if (reader.Error() != MsgPackError::None) return bad(MsgPackErrorText(reader.Error()));
    offset = reader.Position() - m_data;
    if (name) *name = key;
    return kBusOk;
}

// Once a damaged field has moved the cursor to the end, the next call gives kBusEndOfStream rather
// than the same error again. The index advances only for a good field.
int CBusContainer::GetNextField(BusField& field, std::string_view* name) {
    if (!IsValid()) return BusError(kBusFail, BusSubCode::ParamNull, "no container");
    if (m_cursorIndex >= m_count || m_cursor >= m_size) return kBusEndOfStream;
    const int result = ReadFieldAt(m_cursor, field, name);
    if (result == kBusOk) ++m_cursorIndex;
    return result;
}

// Searches from the first field and decodes every field on the way. Damage before the wanted field
// therefore fails the lookup, while damage behind it goes unnoticed. Of two fields with the same
// name the first is found. When the name is missing, field holds the last one passed.
int CBusContainer::GetField(std::string_view name, BusField& field) const {
    if (!IsValid()) return BusError(kBusFail, BusSubCode::ParamNull, "no container");
    if (!m_isMap) return BusError(kBusFail, BusSubCode::ParamOutOfRange, "a stream has no named fields");
    size_t offset = m_start;
    for (uint32_t index = 0; index < m_count && offset < m_size; ++index) {
        std::string_view key;
        if (ReadFieldAt(offset, field, &key) != kBusOk) return kBusFail;
        if (key == name) return kBusOk;
    }
    return BusError(kBusNotFound, BusSubCode::NotFound, "no field " + std::string(name));
}

// Accepts any integer field whose value fits T, whatever width it was written with: an Int64
// holding 300 can be read as int16_t, but not as a char.
template <typename T> int CBusContainer::GetInteger(std::string_view name, T& value) const {
    BusField field;
    const int result = GetField(name, field);
    if (result != kBusOk) return result;
    // Relies on the integer types standing together in BusFieldType, from Char to Uint64.
    const bool isInteger = field.type >= BusFieldType::Char && field.type <= BusFieldType::Uint64;
    if (!isInteger) return BusError(kBusFail, BusSubCode::TypeMismatch, "field is not an integer");
    if (IsSignedType(field.type)) {
        // The upper bound is compared as unsigned, since the maximum of uint64_t does not fit
        // int64_t. The test for a positive value keeps -1 from turning into a huge number there;
        // for an unsigned T the lower bound of 0 has already refused it.
        if (field.i < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
            (field.i > 0 &&
             static_cast<uint64_t>(field.i) > static_cast<uint64_t>(std::numeric_limits<T>::max())))
            return BusError(kBusFail, BusSubCode::TypeMismatch, "value does not fit");
        value = static_cast<T>(field.i);
    } else {
        if (field.u > static_cast<uint64_t>(std::numeric_limits<T>::max()))
            return BusError(kBusFail, BusSubCode::TypeMismatch, "value does not fit");
        value = static_cast<T>(field.u);
    }
    return kBusOk;
}

// Goes through signed char so that the range is -128 to 127 even where plain char is unsigned. On
// failure value keeps what it had.
int CBusContainer::GetChar(std::string_view name, char& value) const {
    signed char v = 0;
    const int result = GetInteger(name, v);
    if (result == kBusOk) value = static_cast<char>(v);
    return result;
}
int CBusContainer::GetInt16(std::string_view name, int16_t& value) const {
    return GetInteger(name, value);
}
int CBusContainer::GetUint16(std::string_view name, uint16_t& value) const {
    return GetInteger(name, value);
}
int CBusContainer::GetInt32(std::string_view name, int32_t& value) const {
    return GetInteger(name, value);
}
int CBusContainer::GetUint32(std::string_view name, uint32_t& value) const {
    return GetInteger(name, value);
}
int CBusContainer::GetInt64(std::string_view name, int64_t& value) const {
    return GetInteger(name, value);
}
int CBusContainer::GetUint64(std::string_view name, uint64_t& value) const {
    return GetInteger(name, value);
}

namespace {
// Looks up a field that must have exactly the given type, without the conversions GetInteger
// allows: an Int32 field is not handed out as a double. pick runs only on a match, so a failure
// leaves the caller's value unchanged.
template <typename Pick>
int GetTyped(const CBusContainer& c, std::string_view name, BusFieldType type, Pick pick) {
    BusField field;
    const int result = c.GetField(name, field);
    if (result != kBusOk) return result;
    if (field.type != type) return BusError(kBusFail, BusSubCode::TypeMismatch, "field has another type");
    pick(field);
    return kBusOk;
}
} // namespace

int CBusContainer::GetDouble(std::string_view name, double& value) const {
    return GetTyped(*this, name, BusFieldType::Double, [&](const BusField& f) { value = f.d; });
}
// The view points into the container's bytes and has no closing zero; its length must be used.
int CBusContainer::GetStringPtr(std::string_view name, std::string_view& value) const {
    return GetTyped(*this, name, BusFieldType::String, [&](const BusField& f) { value = f.bytes; });
}
int CBusContainer::GetBinaryPtr(std::string_view name, std::string_view& value) const {
    return GetTyped(*this, name, BusFieldType::Binary, [&](const BusField& f) { value = f.bytes; });
}
// Gives a view of the inner container, map or stream, with its own cursor at its first field. It
// can be read but not added to, as it was opened and not created.
int CBusContainer::GetContainer(std::string_view name, CBusContainer& value) const {
    BusField field;
    const int result = GetField(name, field);
    if (result != kBusOk) return result;
    if (field.type != BusFieldType::Map && field.type != BusFieldType::Stream)
        return BusError(kBusFail, BusSubCode::TypeMismatch, "field is not a container");
    value = field.container;
    return kBusOk;
}
