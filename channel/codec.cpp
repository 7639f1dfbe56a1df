/*
 * Turns a tree of values into one byte message and back. The writer appends to a single buffer, a
 * type byte before each payload, and calls itself for the items of lists and maps. The reader
 * walks the same layout with one moving offset and checks the remaining length before it takes
 * anything. Its first fault is stored and the calls above it return none, so a corrupt message
 * never yields half a value. Padding depends on the offset from the message start, so both sides
 * must handle the same fields in the same order.
 */
#include "codec.h"

#include <QSet>

#include <bit>
#include <cstring>
#include <limits>

namespace vidora::channel {

namespace {

// These numbers go out on the wire, so changing one breaks every peer that uses the old value.
// kLargeInt is accepted by the reader but never produced by the writer.
enum TypeByte : quint8 {
    kNull = 0,
    kTrue = 1,
    kFalse = 2,
    kInt32 = 3,
    kInt64 = 4,
    kLargeInt = 5,
    kFloat64 = 6,
    kString = 7,
    kUint8List = 8,
    kInt32List = 9,
    kInt64List = 10,
    kFloat64List = 11,
    kList = 12,
    kMap = 13,
    kFloat32List = 14,
};

// A mixed-endian machine would pass through toLittleEndian() unswapped, so it is refused at build
// time.
static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big);

// Swapping is its own inverse, so the reader uses the same function to get back to native order.
// Going through raw bytes lets it serve floating-point types as well as integers.
template <typename T> T toLittleEndian(T value)
{
    if constexpr (std::endian::native == std::endian::big) {
        unsigned char raw[sizeof(T)];
        std::memcpy(raw, &value, sizeof(T));
        for (std::size_t i = 0; i < sizeof(T) / 2; ++i)
            std::swap(raw[i], raw[sizeof(T) - 1 - i]);
        std::memcpy(&value, raw, sizeof(T));
    }
    return value;
}

} // namespace

// ---- writing -------------------------------------------------------------------

template <typename T> void MessageWriter::writeRaw(T number)
{
    const T little = toLittleEndian(number);
    bytes_.append(reinterpret_cast<const char *>(&little), sizeof(T));
}

// The first byte is either the size itself or a marker for the width that follows: 253 is the
// single byte 253, 300 becomes 254, 0x2c, 0x01, and 65536 becomes 255 followed by four bytes. This
// is why 254 and 255 can't be written as one-byte sizes.
void MessageWriter::writeSize(quint64 size)
{
    if (size < 254) {
        writeByte(quint8(size));
    } else if (size <= 0xffff) {
        writeByte(254);
        writeRaw(quint16(size));
    } else {
        writeByte(255);
        writeRaw(quint32(size));
    }
}

// Pads with zeros up to the next multiple of `alignment`. A double as the whole message has its
// type byte at offset 0, so the buffer size is 1, seven zeros follow and the number starts at
// offset 8.
void MessageWriter::writeAlignment(int alignment)
{
    const qsizetype misalignment = bytes_.size() % alignment;
    if (misalignment != 0)
        bytes_.append(alignment - misalignment, '\0');
}

// The size counts encoded bytes, not QString's UTF-16 units: one "é" is written with size 2.
void MessageWriter::writeUtf8(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    writeSize(quint64(utf8.size()));
    bytes_.append(utf8);
}

void MessageWriter::writeValue(const Value &value)
{
    switch (value.kind()) {
    case Value::Kind::Null:
        writeByte(kNull);
        return;
    case Value::Kind::Bool:
        writeByte(*value.as<bool>() ? kTrue : kFalse);
        return;
    // The narrowest form that holds the number is chosen: 2147483647 takes five bytes with its
    // type byte, 2147483648 takes nine.
    case Value::Kind::Integer: {
        const std::int64_t n = *value.as<std::int64_t>();
        if (n >= std::numeric_limits<std::int32_t>::min() && n <= std::numeric_limits<std::int32_t>::max()) {
            writeByte(kInt32);
            writeRaw(std::int32_t(n));
        } else {
            writeByte(kInt64);
            writeRaw(n);
        }
        return;
    }
    case Value::Kind::Double:
        writeByte(kFloat64);
        writeAlignment(8);
        writeRaw(*value.as<double>());
        return;
    case Value::Kind::String:
        writeByte(kString);
        writeUtf8(*value.as<QString>());
        return;
    case Value::Kind::Bytes: {
        const QByteArray &bytes = *value.as<QByteArray>();
        writeByte(kUint8List);
        writeSize(quint64(bytes.size()));
        bytes_.append(bytes);
        return;
    }
    // In the typed lists the size comes before the padding, because its own width of 1, 3 or 5
    // bytes moves the point the padding starts from. Three int32 items as the whole message give
    // type and size in two bytes, two zeros, then the items from offset 4. An empty list is padded
    // too, and the reader expects that.
    case Value::Kind::Int32Array: {
        const auto &list = *value.as<Int32List>();
        writeByte(kInt32List);
        writeSize(list.size());
        writeAlignment(4);
        for (const std::int32_t n : list)
            writeRaw(n);
        return;
    }
    case Value::Kind::Int64Array: {
        const auto &list = *value.as<Int64List>();
        writeByte(kInt64List);
        writeSize(list.size());
        writeAlignment(8);
        for (const std::int64_t n : list)
            writeRaw(n);
        return;
    }
    case Value::Kind::Float32Array: {
        const auto &list = *value.as<Float32List>();
        writeByte(kFloat32List);
        writeSize(list.size());
        writeAlignment(4);
        for (const float f : list)
            writeRaw(f);
        return;
    }
    case Value::Kind::Float64Array: {
        const auto &list = *value.as<Float64List>();
        writeByte(kFloat64List);
        writeSize(list.size());
        writeAlignment(8);
        for (const double d : list)
            writeRaw(d);
        return;
    }
    case Value::Kind::List: {
        const auto &list = *value.as<ValueList>();
        writeByte(kList);
        writeSize(list.size());
        for (const Value &item : list)
            writeValue(item);
        return;
    }
    // Keys are written exactly as writeValue() would write a string value, so both map kinds share
    // one wire type and the reader works out from the keys which one to build.
    case Value::Kind::StringMap: {
        const auto &map = *value.as<StringMap>();
        writeByte(kMap);
        writeSize(quint64(map.size()));
        for (const auto &[key, item] : map) {
            writeByte(kString);
            writeUtf8(key);
            writeValue(item);
        }
        return;
    }
    case Value::Kind::ValueMap: {
        const auto &map = *value.as<ValueMap>();
        writeByte(kMap);
        writeSize(quint64(map.size()));
        for (const auto &[key, item] : map) {
            writeValue(key);
            writeValue(item);
        }
        return;
    }
    }
}

// ---- reading -------------------------------------------------------------------

void MessageReader::fail(const QString &reason)
{
    // failed() is nothing more than a non-empty error_, so a reason must never be an empty text.
    if (error_.isEmpty())
        error_ = reason;
}

// Only checks; the caller moves pos_ afterwards. Since pos_ advances only over bytes that were
// checked, remaining() never goes negative and the cast to unsigned holds.
bool MessageReader::need(quint64 count, const char *what)
{
    if (count > quint64(remaining())) {
        fail(QStringLiteral("%1 needs %2 bytes, %3 remain at offset %4")
                 .arg(QLatin1String(what))
                 .arg(count)
                 .arg(remaining())
                 .arg(pos_));
        return false;
    }
    return true;
}

// Once a fault is recorded this returns none without moving, so callers may go on reading and look
// at failed() later.
std::optional<quint8> MessageReader::readByte()
{
    if (failed() || !need(1, "a type byte"))
        return std::nullopt;
    return quint8(bytes_[pos_++]);
}

// Copied with memcpy because the view may start at any address: the format aligns numbers to the
// message start, not to memory.
template <typename T> std::optional<T> MessageReader::readRaw()
{
    if (failed() || !need(sizeof(T), "a number"))
        return std::nullopt;
    T value;
    std::memcpy(&value, bytes_.data() + pos_, sizeof(T));
    pos_ += qsizetype(sizeof(T));
    return toLittleEndian(value);
}

// A size in a wider form than it needs is accepted, so 254, 5, 0 reads as 5 just like the single
// byte 5.
std::optional<quint32> MessageReader::readSize()
{
    const auto first = readByte();
    if (!first)
        return std::nullopt;
    if (*first < 254)
        return *first;
    if (*first == 254) {
        const auto size = readRaw<quint16>();
        return size ? std::optional<quint32>(*size) : std::nullopt;
    }
    return readRaw<quint32>();
}

// Mirrors writeAlignment(), with pos_ in place of the buffer size. The skipped bytes must exist,
// but their content isn't looked at.
bool MessageReader::skipAlignment(int alignment)
{
    const qsizetype misalignment = pos_ % alignment;
    if (misalignment == 0)
        return true;
    if (!need(quint64(alignment - misalignment), "alignment"))
        return false;
    pos_ += alignment - misalignment;
    return true;
}

// The product is computed in 64 bits, where the largest 32-bit count times 8 still fits. The check
// has to stay ahead of the vector, or a short message with a huge count would allocate gigabytes.
template <typename T> std::optional<std::vector<T>> MessageReader::readNumberList(int alignment)
{
    const auto count = readSize();
    if (!count || !skipAlignment(alignment))
        return std::nullopt;
    if (!need(quint64(*count) * sizeof(T), "a typed list"))
        return std::nullopt;
    std::vector<T> list(*count);
    for (T &item : list) {
        std::memcpy(&item, bytes_.data() + pos_, sizeof(T));
        item = toLittleEndian(item);
        pos_ += qsizetype(sizeof(T));
    }
    return list;
}

// The bytes are validated first because QString::fromUtf8() would quietly put replacement
// characters in place of bad sequences. pos_ stays at the start of the text until then, so the
// error names that offset.
std::optional<QString> MessageReader::readUtf8String()
{
    const auto size = readSize();
    if (!size || !need(*size, "a string"))
        return std::nullopt;
    const QByteArrayView utf8 = bytes_.sliced(pos_, *size);
    if (!isValidUtf8(utf8)) {
        fail(QStringLiteral("invalid UTF-8 in a string at offset %1").arg(pos_));
        return std::nullopt;
    }
    pos_ += *size;
    return QString::fromUtf8(utf8);
}

// Reads one value, calling itself for items and for map keys as well as map values. The depth
// limit bounds the call stack: 64 lists inside one another are accepted, the innermost at depth
// 63, while a 65th at depth 64 fails. A plain value at depth 64 is still fine.
std::optional<Value> MessageReader::readValue(int depth)
{
    const auto type = readByte();
    if (!type)
        return std::nullopt;
    switch (*type) {
    case kNull:
        return Value();
    case kTrue:
        return Value(true);
    case kFalse:
        return Value(false);
    case kInt32: {
        const auto n = readRaw<std::int32_t>();
        return n ? std::optional<Value>(Value(*n)) : std::nullopt;
    }
    case kInt64: {
        const auto n = readRaw<std::int64_t>();
        return n ? std::optional<Value>(Value(*n)) : std::nullopt;
    }
    // Such an integer is kept as its text and becomes a string value, so encoding it again writes
    // kString and the original type byte is lost.
    case kLargeInt:
    case kString: {
        auto text = readUtf8String();
        return text ? std::optional<Value>(Value(std::move(*text))) : std::nullopt;
    }
    case kFloat64: {
        if (!skipAlignment(8))
            return std::nullopt;
        const auto d = readRaw<double>();
        return d ? std::optional<Value>(Value(*d)) : std::nullopt;
    }
    case kUint8List: {
        const auto size = readSize();
        if (!size || !need(*size, "a byte buffer"))
            return std::nullopt;
        // This constructor copies, so the value stays valid after the message buffer is gone.
        QByteArray bytes(bytes_.data() + pos_, *size);
        pos_ += *size;
        return Value(std::move(bytes));
    }
    case kInt32List: {
        auto list = readNumberList<std::int32_t>(4);
        return list ? std::optional<Value>(Value(std::move(*list))) : std::nullopt;
    }
    case kInt64List: {
        auto list = readNumberList<std::int64_t>(8);
        return list ? std::optional<Value>(Value(std::move(*list))) : std::nullopt;
    }
    case kFloat32List: {
        auto list = readNumberList<float>(4);
        return list ? std::optional<Value>(Value(std::move(*list))) : std::nullopt;
    }
    case kFloat64List: {
        auto list = readNumberList<double>(8);
        return list ? std::optional<Value>(Value(std::move(*list))) : std::nullopt;
    }
    case kList: {
        if (depth >= kMaxNestingDepth) {
            fail(QStringLiteral("nesting deeper than %1").arg(kMaxNestingDepth));
            return std::nullopt;
        }
        const auto count = readSize();
        // Every element takes at least its type byte.
        if (!count || !need(*count, "a list"))
            return std::nullopt;
        ValueList list;
        // The count is no larger than the number of bytes left, which also bounds this
        // reservation.
        list.reserve(*count);
        for (quint32 i = 0; i < *count; ++i) {
            auto item = readValue(depth + 1);
            if (!item)
                return std::nullopt;
            list.push_back(std::move(*item));
        }
        return Value(std::move(list));
    }
    case kMap: {
        if (depth >= kMaxNestingDepth) {
            fail(QStringLiteral("nesting deeper than %1").arg(kMaxNestingDepth));
            return std::nullopt;
        }
        const auto count = readSize();
        // Every pair takes at least two type bytes.
        if (!count || !need(quint64(*count) * 2, "a map"))
            return std::nullopt;
        // The pairs are gathered first, because which map to build is known only after the last
        // key.
        std::vector<ValueMap::Entry> pairs;
        pairs.reserve(*count);
        bool stringKeys = true;
        QSet<QString> seen;
        for (quint32 i = 0; i < *count; ++i) {
            auto key = readValue(depth + 1);
            if (!key)
                return std::nullopt;
            auto item = readValue(depth + 1);
            if (!item)
                return std::nullopt;
            // One key that isn't a string, or a string seen before, settles on ValueMap for good,
            // and later keys are no longer tracked. With keys "a", "b" the result is a StringMap;
            // with "a", "a" or "a", 1 it is a ValueMap. An empty map keeps the flag and becomes a
            // StringMap.
            if (stringKeys) {
                const QString *text = key->string();
                if (!text || seen.contains(*text))
                    stringKeys = false;
                else
                    seen.insert(*text);
            }
            pairs.emplace_back(std::move(*key), std::move(*item));
        }
        if (!stringKeys) {
            ValueMap map;
            map.reserve(pairs.size());
            for (auto &[key, item] : pairs)
                map.append(std::move(key), std::move(item));
            return Value(std::move(map));
        }
        std::vector<StringMap::Entry> entries;
        entries.reserve(pairs.size());
        // The string pointer can't be null here, since the flag survived each key; the same test
        // guarantees the distinct keys that fromDistinctEntries() is named for.
        for (auto &[key, item] : pairs)
            entries.emplace_back(*key.string(), std::move(item));
        return Value(StringMap::fromDistinctEntries(std::move(entries)));
    }
    default:
        // readByte() has already stepped past the type byte, hence the offset less one.
        fail(QStringLiteral("unknown type byte %1 at offset %2").arg(*type).arg(pos_ - 1));
        return std::nullopt;
    }
}

// ---- whole messages ----------------------------------------------------------------

QByteArray encodeMessage(const Value &value)
{
    MessageWriter writer;
    writer.writeValue(value);
    return writer.take();
}

std::optional<Value> decodeMessage(QByteArrayView bytes, QString *error)
{
    MessageReader reader(bytes);
    auto value = reader.readValue();
    // Leftover bytes are reported through the reader, so that one test of failed() below covers
    // both kinds of fault. `error` is written only on failure and keeps its old content otherwise.
    if (value && !reader.atEnd())
        reader.fail(QStringLiteral("%1 bytes left after the value").arg(reader.remaining()));
    if (reader.failed()) {
        if (error)
            *error = reader.error();
        return std::nullopt;
    }
    return value;
}

// The lead byte gives the number of continuation bytes and the smallest code that deserves that
// length; each continuation byte then adds six bits. E2 82 AC starts with 2, grows to 0x82 and
// ends as 0x20AC, above the minimum of 0x800, so it passes.
bool isValidUtf8(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra;
        char32_t code;
        char32_t minimum;
        if ((c & 0xe0) == 0xc0) {
            extra = 1;
            code = c & 0x1f;
            minimum = 0x80;
        } else if ((c & 0xf0) == 0xe0) {
            extra = 2;
            code = c & 0x0f;
            minimum = 0x800;
        } else if ((c & 0xf8) == 0xf0) {
            extra = 3;
            code = c & 0x07;
            minimum = 0x10000;
        } else {
            // A continuation byte with no lead before it, or a byte from 0xf8 up, ends here.
            return false;
        }
        // The sequence needs extra + 1 bytes, so this stops a text cut off in the middle before
        // the loop can read past its end.
        if (n - i <= extra)
            return false;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char cont = p[i + k];
            if ((cont & 0xc0) != 0x80)
                return false;
            code = (code << 6) | (cont & 0x3f);
        }
        // C0 80 decodes to 0, below its minimum of 0x80, and is refused as overlong; ED A0 80
        // gives the surrogate 0xd800. Four bytes can carry up to 0x1fffff, so the upper bound
        // needs its own test.
        if (code < minimum || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;
        i += extra + 1;
    }
    return true;
}

} // namespace vidora::channel
