/*
 * Implements the two map types, equality and the debug text of channel values. StringMap is a flat
 * vector searched from the front, so its entries keep their order and a lookup takes linear time.
 * Equality and toDebugText both choose by the kind a value holds and recurse through lists and
 * maps, so the rules for a single value also hold at any depth.
 */
#include "value.h"

#include <algorithm>
#include <cmath>

namespace vidora::channel {

StringMap::StringMap(std::initializer_list<Entry> entries)
{
    // Goes through insert, so a repeated key keeps its first position and takes its last value:
    // {a:1, b:2, a:3} becomes {a:3, b:2}.
    for (const Entry &entry : entries)
        insert(entry.first, entry.second);
}

// The keys are not checked here. A duplicate would stay in the vector, where find returns the
// first one and remove leaves the second behind.
StringMap StringMap::fromDistinctEntries(std::vector<Entry> entries)
{
    StringMap map;
    map.entries_ = std::move(entries);
    return map;
}

// The result points into the vector, so a later insert or remove can leave it dangling.
const Value *StringMap::find(const QString &key) const
{
    for (const Entry &entry : entries_) {
        if (entry.first == key)
            return &entry.second;
    }
    return nullptr;
}

void StringMap::insert(const QString &key, Value value)
{
    for (Entry &entry : entries_) {
        if (entry.first == key) {
            entry.second = std::move(value);
            return;
        }
    }
    entries_.emplace_back(key, std::move(value));
}

bool StringMap::remove(const QString &key)
{
    const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry &e) { return e.first == key; });
    if (it == entries_.end())
        return false;
    entries_.erase(it);
    return true;
}

StringMap StringMap::withoutNulls() const
{
    StringMap copy;
    for (const Entry &entry : entries_) {
        // Copies entries straight across: the keys are distinct already, so the search in insert
        // would be wasted. Only this level is filtered; nulls inside nested maps stay.
        if (!entry.second.isNull())
            copy.entries_.push_back(entry);
    }
    return copy;
}

bool operator==(const StringMap &a, const StringMap &b)
{
    // Equal sizes plus distinct keys make the one-way search below enough: if every key of a is
    // found in b, b has no room for another. So {a:1, b:2} equals {b:2, a:1}.
    if (a.entries_.size() != b.entries_.size())
        return false;
    for (const StringMap::Entry &entry : a.entries_) {
        const Value *other = b.find(entry.first);
        if (!other || !(*other == entry.second))
            return false;
    }
    return true;
}

ValueMap::ValueMap(std::initializer_list<Entry> entries) : entries_(entries) {}

void ValueMap::append(Value key, Value value)
{
    entries_.emplace_back(std::move(key), std::move(value));
}

bool operator==(const ValueMap &a, const ValueMap &b)
{
    return a.entries_ == b.entries_;
}

namespace {

template <typename F> bool sameFloat(F x, F y)
{
    // NaN compares unequal to itself, hence the second test. 0.0 and -0.0 count as equal.
    return x == y || (std::isnan(x) && std::isnan(y));
}

template <typename F> bool sameFloats(const std::vector<F> &x, const std::vector<F> &y)
{
    return std::equal(x.begin(), x.end(), y.begin(), y.end(), [](F p, F q) { return sameFloat(p, q); });
}

QString quoted(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        // Line breaks are escaped to keep the text on one line.
        if (c == QLatin1Char('\n')) {
            out += QLatin1String("\\n");
            continue;
        }
        out += c;
    }
    out += QLatin1Char('"');
    return out;
}

template <typename T> QString numberList(const std::vector<T> &items)
{
    QStringList parts;
    // Floating-point items use QString's default of six significant digits, so 1234567.0 appears
    // as 1.23457e+06.
    for (const T item : items)
        parts << QString::number(item);
    return QLatin1Char('[') + parts.join(QLatin1String(", ")) + QLatin1Char(']');
}

} // namespace

bool operator==(const Value &a, const Value &b)
{
    // Must come first: the cases below dereference as<T>() on both sides, which is null for
    // another kind. It also makes integer 1 differ from double 1.0.
    if (a.storage_.index() != b.storage_.index())
        return false;
    switch (a.kind()) {
    case Value::Kind::Double:
        return sameFloat(*a.as<double>(), *b.as<double>());
    case Value::Kind::Float32Array:
        return sameFloats(*a.as<Float32List>(), *b.as<Float32List>());
    case Value::Kind::Float64Array:
        return sameFloats(*a.as<Float64List>(), *b.as<Float64List>());
    default:
        // Lists and maps compare their items with this same operator, so NaN equals NaN inside
        // them too.
        return a.storage_ == b.storage_;
    }
}

QString toDebugText(const Value &value)
{
    switch (value.kind()) {
    case Value::Kind::Null:
        return QStringLiteral("null");
    case Value::Kind::Bool:
        return *value.as<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Value::Kind::Integer:
        return QString::number(*value.as<std::int64_t>());
    case Value::Kind::Double:
        // Seventeen significant digits tell any two different doubles apart, at the price of texts
        // such as 0.10000000000000001 for 0.1.
        return QString::number(*value.as<double>(), 'g', 17);
    case Value::Kind::String:
        return quoted(*value.as<QString>());
    case Value::Kind::Bytes:
        return QStringLiteral("<%1 bytes>").arg(value.as<QByteArray>()->size());
    case Value::Kind::Int32Array:
        return numberList(*value.as<Int32List>());
    case Value::Kind::Int64Array:
        return numberList(*value.as<Int64List>());
    case Value::Kind::Float32Array:
        return numberList(*value.as<Float32List>());
    case Value::Kind::Float64Array:
        return numberList(*value.as<Float64List>());
    case Value::Kind::List: {
        QStringList parts;
        for (const Value &item : *value.as<ValueList>())
            parts << toDebugText(item);
        return QLatin1Char('[') + parts.join(QLatin1String(", ")) + QLatin1Char(']');
    }
    case Value::Kind::StringMap: {
        QStringList parts;
        for (const auto &[key, item] : *value.as<StringMap>())
            parts << quoted(key) + QLatin1String(": ") + toDebugText(item);
        return QLatin1Char('{') + parts.join(QLatin1String(", ")) + QLatin1Char('}');
    }
    case Value::Kind::ValueMap: {
        QStringList parts;
        for (const auto &[key, item] : *value.as<ValueMap>())
            parts << toDebugText(key) + QLatin1String(": ") + toDebugText(item);
        return QLatin1Char('{') + parts.join(QLatin1String(", ")) + QLatin1Char('}');
    }
    }
    return {};
}

} // namespace vidora::channel
