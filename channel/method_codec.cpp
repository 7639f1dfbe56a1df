/*
 * Lays out method calls and replies as runs of codec values. A call is the method name followed by
 * one argument value. A reply is empty for not implemented, or starts with a tag byte: 0 before a
 * result, 1 before code, message, details and an optional stack trace. The decoders let the reader
 * collect the first fault and leave the verdict to finish(), which must come last because it also
 * rejects leftover bytes.
 */
#include "method_codec.h"

#include "codec.h"

namespace vidora::channel {

MethodResponse MethodResponse::success(Value result)
{
    MethodResponse response;
    response.kind = Kind::Success;
    response.result = std::move(result);
    return response;
}

MethodResponse MethodResponse::error(QString code, std::optional<QString> message, Value details)
{
    MethodResponse response;
    response.kind = Kind::Error;
    response.errorCode = std::move(code);
    response.errorMessage = std::move(message);
    response.errorDetails = std::move(details);
    return response;
}

namespace {

// A missing message is written as null rather than left out, so the details after it keep their
// place.
Value optionalText(const std::optional<QString> &text)
{
    return text ? Value(*text) : Value();
}

// An earlier fault takes precedence over leftover bytes, which are merely its consequence. `error`
// may be null and is left alone on success.
bool finish(MessageReader &reader, QString *error)
{
    if (!reader.failed() && !reader.atEnd())
        reader.fail(QStringLiteral("%1 bytes left after the message").arg(reader.remaining()));
    if (reader.failed() && error)
        *error = reader.error();
    return !reader.failed();
}

// A string or null, as the message and the stack trace of an error reply are.
bool readOptionalText(MessageReader &reader, std::optional<QString> &out, const char *what)
{
    const auto value = reader.readValue();
    if (!value)
        return false;
    // Null counts as success and leaves `out` as it was, so the caller must pass in an empty
    // optional.
    if (value->isNull())
        return true;
    if (!value->string()) {
        reader.fail(QStringLiteral("the %1 of an error reply is neither a string nor null").arg(QLatin1String(what)));
        return false;
    }
    out = *value->string();
    return true;
}

} // namespace

QByteArray encodeMethodCall(const MethodCall &call)
{
    // Both values go through one writer because padding counts from the start of the whole
    // message. After the method "go", which takes four bytes, a double has its type byte at offset
    // 4, three zeros, and its number at offset 8. Joining two separately encoded values would
    // misplace it.
    MessageWriter writer;
    writer.writeValue(Value(call.method));
    writer.writeValue(call.arguments);
    return writer.take();
}

std::optional<MethodCall> decodeMethodCall(QByteArrayView bytes, QString *error)
{
    MessageReader reader(bytes);
    MethodCall call;
    if (const auto name = reader.readValue()) {
        if (const QString *text = name->string())
            call.method = *text;
        else
            reader.fail(QStringLiteral("the method name is not a string"));
    }
    // The arguments are required: a message that ends after the name fails in readValue(), while
    // an explicit null is accepted.
    if (!reader.failed()) {
        if (auto arguments = reader.readValue())
            call.arguments = std::move(*arguments);
    }
    if (!finish(reader, error))
        return std::nullopt;
    return call;
}

QByteArray encodeSuccessEnvelope(const Value &result)
{
    MessageWriter writer;
    // The tag goes through the writer too, since it shifts the alignment of everything behind it.
    writer.writeByte(0);
    writer.writeValue(result);
    return writer.take();
}

QByteArray encodeErrorEnvelope(const QString &code, const std::optional<QString> &message, const Value &details,
                               const std::optional<QString> &stackTrace)
{
    MessageWriter writer;
    writer.writeByte(1);
    writer.writeValue(Value(code));
    writer.writeValue(optionalText(message));
    writer.writeValue(details);
    // Unlike the message, an absent trace is left out altogether; decodeEnvelope() tells the two
    // cases apart by whether any bytes remain.
    if (stackTrace)
        writer.writeValue(Value(*stackTrace));
    return writer.take();
}

QByteArray encodeResponse(const MethodResponse &response)
{
    switch (response.kind) {
    case MethodResponse::Kind::Success:
        return encodeSuccessEnvelope(response.result);
    case MethodResponse::Kind::Error:
        return encodeErrorEnvelope(response.errorCode, response.errorMessage, response.errorDetails,
                                   response.stackTrace);
    case MethodResponse::Kind::NotImplemented:
        break;
    }
    return encodeNotImplemented();
}

std::optional<MethodResponse> decodeEnvelope(QByteArrayView bytes, QString *error)
{
    // This test must precede the reader, which would report a missing tag as corruption.
    if (bytes.isEmpty())
        return MethodResponse::notImplemented();
    MessageReader reader(bytes);
    MethodResponse response;
    const auto tag = reader.readByte();
    if (tag == 0) {
        response.kind = MethodResponse::Kind::Success;
        if (auto result = reader.readValue())
            response.result = std::move(*result);
    } else if (tag == 1) {
        response.kind = MethodResponse::Kind::Error;
        if (const auto code = reader.readValue()) {
            if (const QString *text = code->string())
                response.errorCode = *text;
            else
                reader.fail(QStringLiteral("the code of an error reply is not a string"));
        }
        // Each part is read only if the one before it was good, so the stored error names the
        // first bad part.
        if (!reader.failed() && readOptionalText(reader, response.errorMessage, "message")) {
            if (auto details = reader.readValue())
                response.errorDetails = std::move(*details);
        }
        // Bytes after the details must be a string or null; a null trace ends up the same as none.
        // Anything beyond it is caught by finish().
        if (!reader.failed() && !reader.atEnd())
            readOptionalText(reader, response.stackTrace, "stack trace");
    } else if (tag) {
        reader.fail(QStringLiteral("unknown reply tag %1").arg(*tag));
    }
    // On a fault the partly filled response is dropped here, so callers never see one.
    if (!finish(reader, error))
        return std::nullopt;
    return response;
}

} // namespace vidora::channel
