#pragma once

// Method calls and their replies on top of the message codec.
//   call:            method name (string value), then the arguments (one value)
//   success reply:   byte 0, then the result value
//   error reply:     byte 1, code (string), message (string or null), details (any value),
//                    and optionally a stack trace (string or null)
//   not implemented: the empty message

#include "value.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace vidora::channel {

struct MethodCall {
    QString method;
    Value arguments;
};

// What came back for a call. A reply that cannot be decoded arrives as an error with
// the code kCorruptReplyCode.
struct MethodResponse {
    enum class Kind { Success, Error, NotImplemented };

    Kind kind = Kind::NotImplemented;
    Value result;
    QString errorCode;
    std::optional<QString> errorMessage;
    Value errorDetails;
    std::optional<QString> stackTrace;

    static MethodResponse success(Value result);
    static MethodResponse error(QString code, std::optional<QString> message = std::nullopt, Value details = {});
    static MethodResponse notImplemented() { return {}; }

    friend bool operator==(const MethodResponse &, const MethodResponse &) = default;
};

inline const QString kCorruptReplyCode = QStringLiteral("corrupt-reply");

QByteArray encodeMethodCall(const MethodCall &call);
std::optional<MethodCall> decodeMethodCall(QByteArrayView bytes, QString *error = nullptr);

QByteArray encodeSuccessEnvelope(const Value &result);
QByteArray encodeErrorEnvelope(const QString &code, const std::optional<QString> &message, const Value &details,
                               const std::optional<QString> &stackTrace = std::nullopt);
inline QByteArray encodeNotImplemented() { return {}; }
QByteArray encodeResponse(const MethodResponse &response);

// The reply in any of its three forms, or none when the bytes are corrupt.
std::optional<MethodResponse> decodeEnvelope(QByteArrayView bytes, QString *error = nullptr);

} // namespace vidora::channel
