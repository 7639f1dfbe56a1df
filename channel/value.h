#pragma once

// The values that cross a plug-in channel. One alternative per codec type; lists and
// maps nest. Values are plain copies: nothing in them refers back to either side.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <variant>
#include <vector>

namespace vidora::channel {

class Value;

// The null value; also what a default-constructed Value holds.
struct Null {
    friend bool operator==(Null, Null) { return true; }
};

using ValueList = std::vector<Value>;
using Int32List = std::vector<std::int32_t>;
using Int64List = std::vector<std::int64_t>;
using Float32List = std::vector<float>;
using Float64List = std::vector<double>;

// A map whose keys are all strings, each at most once. Keeps insertion order;
// equality ignores order. Device records and command arguments are such maps.
class StringMap
{
public:
    using Entry = std::pair<QString, Value>;

    StringMap() = default;
    StringMap(std::initializer_list<Entry> entries);
    // From entries whose keys are known to be distinct (the decoder checks them), in
    // linear time.
    static StringMap fromDistinctEntries(std::vector<Entry> entries);

    const Value *find(const QString &key) const;
    bool contains(const QString &key) const { return find(key) != nullptr; }
    // Adds the entry or replaces the value of an existing key.
    void insert(const QString &key, Value value);
    bool remove(const QString &key);
    qsizetype size() const;
    bool isEmpty() const;
    std::vector<Entry>::const_iterator begin() const;
    std::vector<Entry>::const_iterator end() const;

    // A copy without the entries whose value is null.
    StringMap withoutNulls() const;

    friend bool operator==(const StringMap &a, const StringMap &b);

private:
    std::vector<Entry> entries_;
};

// A map with keys of any type, as pairs in wire order (equality is order-sensitive).
// The codec decodes a map into this form only when some key is not a string or a
// string key repeats; otherwise it yields a StringMap.
class ValueMap
{
public:
    using Entry = std::pair<Value, Value>;

    ValueMap() = default;
    ValueMap(std::initializer_list<Entry> entries);

    void append(Value key, Value value);
    qsizetype size() const;
    bool isEmpty() const;
    std::vector<Entry>::const_iterator begin() const;
    std::vector<Entry>::const_iterator end() const;
    void reserve(std::size_t n);

    friend bool operator==(const ValueMap &a, const ValueMap &b);

private:
    std::vector<Entry> entries_;
};

class Value
{
public:
    // The alternatives, in the order of Kind.
    using Storage = std::variant<Null, bool, std::int64_t, double, QString, QByteArray, Int32List, Int64List,
                                 Float32List, Float64List, ValueList, StringMap, ValueMap>;
    enum class Kind {
        Null,
        Bool,
        Integer, // written as a 32-bit integer when it fits, otherwise as a 64-bit one
        Double,
        String,
        Bytes, // the byte buffer (unsigned 8-bit list)
        Int32Array,
        Int64Array,
        Float32Array,
        Float64Array,
        List,
        StringMap,
        ValueMap,
    };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(Null) {}
    Value(bool b) : storage_(b) {}
    template <std::integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, char>)
    Value(T n) : storage_(std::int64_t(n))
    {
    }
    Value(double d) : storage_(d) {}
    Value(const char *utf8) : storage_(QString::fromUtf8(utf8)) {}
    Value(QString s) : storage_(std::move(s)) {}
    Value(QByteArray bytes) : storage_(std::move(bytes)) {}
    Value(Int32List list) : storage_(std::move(list)) {}
    Value(Int64List list) : storage_(std::move(list)) {}
    Value(Float32List list) : storage_(std::move(list)) {}
    Value(Float64List list) : storage_(std::move(list)) {}
    Value(ValueList list) : storage_(std::move(list)) {}
    Value(StringMap map) : storage_(std::move(map)) {}
    Value(ValueMap map) : storage_(std::move(map)) {}

    Kind kind() const { return Kind(storage_.index()); }
    bool isNull() const { return kind() == Kind::Null; }

    // The alternative T when the value holds it, else nullptr.
    template <typename T> const T *as() const { return std::get_if<T>(&storage_); }
    const QString *string() const { return as<QString>(); }
    const StringMap *stringMap() const { return as<StringMap>(); }
    const ValueList *list() const { return as<ValueList>(); }
    const std::int64_t *integer() const { return as<std::int64_t>(); }
    const bool *boolean() const { return as<bool>(); }

    const Storage &storage() const { return storage_; }

    // Equal when of the same kind with equal contents; NaN equals NaN, so a value
    // equals its own decoded copy.
    friend bool operator==(const Value &a, const Value &b);

private:
    Storage storage_;
};

// Defined here, where Value is complete (clang instantiates the pair types eagerly).
inline qsizetype StringMap::size() const { return qsizetype(entries_.size()); }
inline bool StringMap::isEmpty() const { return entries_.empty(); }
inline std::vector<StringMap::Entry>::const_iterator StringMap::begin() const { return entries_.begin(); }
inline std::vector<StringMap::Entry>::const_iterator StringMap::end() const { return entries_.end(); }
inline qsizetype ValueMap::size() const { return qsizetype(entries_.size()); }
inline bool ValueMap::isEmpty() const { return entries_.empty(); }
inline std::vector<ValueMap::Entry>::const_iterator ValueMap::begin() const { return entries_.begin(); }
inline std::vector<ValueMap::Entry>::const_iterator ValueMap::end() const { return entries_.end(); }
inline void ValueMap::reserve(std::size_t n) { entries_.reserve(n); }

// A one-line text form for logs and diagnostics: JSON-like, strings quoted.
QString toDebugText(const Value &value);

} // namespace vidora::channel
