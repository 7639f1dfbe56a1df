#pragma once

// The binary message codec of the plug-in channels. Byte layout: one type byte, then
// the payload; little-endian numbers; sizes in the expanding 1/3/5-byte form; doubles
// and typed lists aligned relative to the start of the whole message.

#include "value.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace vidora::channel {

// Deepest nesting of lists and maps a decoder accepts (the top-level value is depth 0).
inline constexpr int kMaxNestingDepth = 64;

// Appends values to one message; alignment counts from the message's first byte.
class MessageWriter
{
public:
    void writeValue(const Value &value);
    void writeByte(quint8 byte) { bytes_.append(char(byte)); }
    QByteArray take() { return std::move(bytes_); }

private:
    void writeSize(quint64 size);
    void writeAlignment(int alignment);
    template <typename T> void writeRaw(T number);
    void writeUtf8(const QString &text);

    QByteArray bytes_;
};

// Reads values from one message. Every size is checked against the bytes that remain
// before anything is allocated; the first fault stops the reader and is kept in error().
class MessageReader
{
public:
    explicit MessageReader(QByteArrayView bytes) : bytes_(bytes) {}

    std::optional<Value> readValue() { return readValue(0); }
    std::optional<quint8> readByte();
    bool atEnd() const { return pos_ == bytes_.size(); }
    qsizetype remaining() const { return bytes_.size() - pos_; }
    // Marks the message corrupt; keeps the first reason.
    void fail(const QString &reason);
    bool failed() const { return !error_.isEmpty(); }
    const QString &error() const { return error_; }

private:
    std::optional<Value> readValue(int depth);
    std::optional<quint32> readSize();
    bool skipAlignment(int alignment);
    template <typename T> std::optional<T> readRaw();
    template <typename T> std::optional<std::vector<T>> readNumberList(int alignment);
    std::optional<QString> readUtf8String();
    bool need(quint64 count, const char *what);

    QByteArrayView bytes_;
    qsizetype pos_ = 0;
    QString error_;
};

// A whole message: one value.
QByteArray encodeMessage(const Value &value);
// The value of a whole message, or none when it is corrupt (reason in `error`); bytes
// left after the value make it corrupt too.
std::optional<Value> decodeMessage(QByteArrayView bytes, QString *error = nullptr);

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(QByteArrayView bytes);

} // namespace vidora::channel
