// The codec byte for byte: every type, the size encodings at their boundaries, the
// alignment of doubles and typed lists inside larger messages, method calls and reply
// envelopes, and corrupt input.

#include "channel/codec.h"
#include "channel/method_codec.h"

#include "value_printer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vidora::channel;

namespace {

// Drops the spaces before decoding, so the cases can group their bytes by field: "07 01 61" gives
// three bytes.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// The bytes field holds the whole expected message as spaced hex. GoogleTest finds PrintTo through
// the argument's type and prints the case name instead of a raw dump of the struct.
struct EncodingCase {
    const char *name;
    Value value;
    const char *bytes;
    friend void PrintTo(const EncodingCase &c, std::ostream *os) { *os << c.name; }
};

class EncodingTest : public ::testing::TestWithParam<EncodingCase>
{
};

// Each case runs in both directions against the same bytes. The nan case passes through the last
// comparison as well, so equality of Value has to count two NaNs as equal, unlike the == of
// double.
TEST_P(EncodingTest, EncodesExactlyAndDecodesBack)
{
    const EncodingCase &c = GetParam();
    // Both sides are turned back into spaced hex so that a mismatch prints as readable bytes.
    EXPECT_EQ(encodeMessage(c.value).toHex(' '), hex(c.bytes).toHex(' '));
    QString error;
    const auto decoded = decodeMessage(hex(c.bytes), &error);
    ASSERT_TRUE(decoded) << error.toStdString();
    EXPECT_EQ(*decoded, c.value) << toDebugText(*decoded).toStdString();
}

// Numbers are little-endian, and padding follows the type byte, or the count in a typed list. For
// 1.5 the type byte takes offset 0, seven zero bytes follow and the value starts at 8. An empty
// typed list is padded all the same. In alignedInMap the float64 list's count ends at offset 17,
// so seven bytes bring its value to 24. A ValueMap keeps its entries in order and keeps duplicate
// keys. The lambda's names become part of the test names, so they must be unique and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    EveryType, EncodingTest,
    ::testing::Values(
        EncodingCase{"null", Value(), "00"},
        EncodingCase{"true", Value(true), "01"},
        EncodingCase{"false", Value(false), "02"},
        EncodingCase{"int32", Value(1), "03 01000000"},
        EncodingCase{"negative", Value(-2), "03 feffffff"},
        EncodingCase{"int32max", Value(std::numeric_limits<std::int32_t>::max()), "03 ffffff7f"},
        EncodingCase{"int32min", Value(std::numeric_limits<std::int32_t>::min()), "03 00000080"},
        EncodingCase{"int64", Value(std::int64_t(1) << 31), "04 0000008000000000"},
        EncodingCase{"int64min", Value(std::numeric_limits<std::int64_t>::min()), "04 0000000000000080"},
        EncodingCase{"double", Value(1.5), "06 00000000000000 000000000000f83f"},
        EncodingCase{"nan", Value(std::nan("")), "06 00000000000000 000000000000f87f"},
        EncodingCase{"string", Value(QStringLiteral("h\u00e9")), "07 03 68c3a9"},
        EncodingCase{"emptyString", Value(QString()), "07 00"},
        EncodingCase{"cjk", Value(QStringLiteral("\u5185\u7f6e")), "07 06 e58685e7bdae"},
        EncodingCase{"bytes", Value(QByteArray("\x01\x02\xff", 3)), "08 03 0102ff"},
        EncodingCase{"int32List", Value(Int32List{1, -1}), "09 02 0000 01000000 ffffffff"},
        EncodingCase{"int64List", Value(Int64List{7}), "0a 01 000000000000 0700000000000000"},
        EncodingCase{"float32List", Value(Float32List{1.0f}), "0e 01 0000 0000803f"},
        EncodingCase{"float64List", Value(Float64List{0.5, -2.0}),
                     "0b 02 000000000000 000000000000e03f 00000000000000c0"},
        EncodingCase{"emptyTypedList", Value(Int64List{}), "0a 00 000000000000"},
        EncodingCase{"list", Value(ValueList{Value(1), Value("a")}), "0c 02 03 01000000 07 01 61"},
        EncodingCase{"stringMap", Value(StringMap{{"a", Value()}}), "0d 01 07 01 61 00"},
        EncodingCase{"valueMap", Value(ValueMap{{Value(1), Value(true)}}), "0d 01 03 01000000 01"},
        EncodingCase{"duplicateKeys", Value(ValueMap{{Value("k"), Value(1)}, {Value("k"), Value(2)}}),
                     "0d 02 07 01 6b 03 01000000 07 01 6b 03 02000000"},
        // Offsets count from the start of the message: the double after "x" at offset 6
        // is padded to 8, the typed list inside the map to 4 and 8.
        EncodingCase{"alignedInList", Value(ValueList{Value("x"), Value(2.5)}),
                     "0c 02 07 01 78 06 0000 0000000000000440"},
        EncodingCase{"alignedInMap", Value(StringMap{{"i", Value(Int32List{3})}, {"d", Value(Float64List{1.0})}}),
                     "0d 02 07 01 69 09 01 00 03000000 07 01 64 0b 01 00000000000000 000000000000f03f"}),
    [](const auto &p) { return std::string(p.param.name); });

// The header is written for a byte array, type 08; the test swaps the type byte when it checks a
// string of the same length.
struct SizeCase {
    int length;
    const char *header; // type byte and size
    friend void PrintTo(const SizeCase &c, std::ostream *os) { *os << c.length; }
};

class SizeTest : public ::testing::TestWithParam<SizeCase>
{
};

TEST_P(SizeTest, UsesTheExpandingSizeForm)
{
    // An ASCII filler takes one byte per character in UTF-8, so the same length holds for the byte
    // array and the string.
    const QByteArray payload(GetParam().length, 'z');
    for (const Value &value : {Value(payload), Value(QString::fromLatin1(payload))}) {
        const QByteArray encoded = encodeMessage(value);
        QByteArray header = hex(GetParam().header);
        // Strings and byte arrays share the size encoding, so only the type byte differs between
        // the two headers.
        if (value.kind() == Value::Kind::String)
            header[0] = 0x07;
        EXPECT_EQ(encoded.left(header.size()).toHex(' '), header.toHex(' '));
        EXPECT_EQ(encoded.size(), header.size() + GetParam().length);
        const auto decoded = decodeMessage(encoded);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(*decoded, value);
    }
}

// Sizes up to 253 fit in the one size byte. From 254 the byte fe announces a 16-bit size, so 254
// is fe fe00, and from 65536 the byte ff announces a 32-bit one, 00000100. The cases sit on both
// sides of each switch.
INSTANTIATE_TEST_SUITE_P(Boundaries, SizeTest,
                         ::testing::Values(SizeCase{253, "08 fd"}, SizeCase{254, "08 fe fe00"},
                                           SizeCase{65535, "08 fe ffff"}, SizeCase{65536, "08 ff 00000100"}));

TEST(Codec, ListSizesUseTheSameFormAndKeepElements)
{
    ValueList list(300, Value(true));
    const QByteArray encoded = encodeMessage(Value(list));
    // 300 is 0x012c, written low byte first as 2c 01 after the fe marker. For a list the size
    // counts elements, not bytes.
    EXPECT_EQ(encoded.left(4).toHex(' '), hex("0c fe 2c01").toHex(' '));
    EXPECT_EQ(decodeMessage(encoded), Value(list));
}

TEST(Codec, LargeIntegerDecodesAsItsText)
{
    // Type 05 carries a size and text like a string, and decoding yields an ordinary string value,
    // so the original type byte is not kept.
    EXPECT_EQ(decodeMessage(hex("05 04 31326566")), Value("12ef"));
}

TEST(Codec, NestingUpToTheLimitIsAccepted)
{
    // Each "0c 01" opens a list with one element, and the final 00 is the null inside the
    // innermost list. That null does not count towards the limit: kMaxNestingDepth lists pass and
    // one more is refused.
    QByteArray deepest;
    for (int i = 0; i < kMaxNestingDepth; ++i)
        deepest += hex("0c 01");
    deepest += hex("00");
    EXPECT_TRUE(decodeMessage(deepest));
    EXPECT_FALSE(decodeMessage(hex("0c 01") + deepest));
}

struct CorruptCase {
    const char *name;
    const char *bytes;
    friend void PrintTo(const CorruptCase &c, std::ostream *os) { *os << c.name; }
};

class CorruptTest : public ::testing::TestWithParam<CorruptCase>
{
};

// A refusal must also fill in the error text, so a new failure path in the decoder has to set it
// before returning.
TEST_P(CorruptTest, IsRejectedWithAReason)
{
    QString error;
    EXPECT_FALSE(decodeMessage(hex(GetParam().bytes), &error));
    EXPECT_FALSE(error.isEmpty());
}

// Counts and sizes are claims that must be checked against the bytes left: "07 05 6162" promises
// five bytes and brings two, and "0c ff ffffffff 00" promises 4294967295 elements and brings one.
// The float32 list has valid padding but only one of its two elements. The trailing cases hold one
// complete value and then a spare byte, which makes the whole message invalid. The UTF-8 cases
// cover a bad continuation byte, an overlong form, a surrogate, a code point above U+10FFFF and a
// sequence cut short.
INSTANTIATE_TEST_SUITE_P(
    Rejected, CorruptTest,
    ::testing::Values(CorruptCase{"empty", ""}, CorruptCase{"truncatedInt", "03 0100"},
                      CorruptCase{"truncatedDouble", "06 000000"}, CorruptCase{"stringPastEnd", "07 05 6162"},
                      CorruptCase{"truncatedSize16", "07 fe 01"}, CorruptCase{"truncatedSize32", "08 ff 000001"},
                      CorruptCase{"bytesPastEnd", "08 ff ffffffff 00"},
                      CorruptCase{"typedListPastEnd", "0a ff ffffff7f 000000 00000000"},
                      CorruptCase{"float32ListPastEnd", "0e 02 0000 0000803f"},
                      CorruptCase{"listCountPastEnd", "0c ff ffffffff 00"},
                      CorruptCase{"mapCountPastEnd", "0d ff ffffffff 0000"},
                      CorruptCase{"mapMissingValue", "0d 01 07 01 61"}, CorruptCase{"unknownType", "0f"},
                      CorruptCase{"reservedType", "7f"}, CorruptCase{"extensionType", "80"},
                      CorruptCase{"unknownMapKey", "0d 01 20 00"}, CorruptCase{"unknownInList", "0c 02 00 ff"},
                      CorruptCase{"trailingBytes", "00 00"}, CorruptCase{"trailingAfterString", "07 01 61 62"},
                      CorruptCase{"invalidUtf8", "07 02 c328"}, CorruptCase{"overlongUtf8", "07 02 c080"},
                      CorruptCase{"surrogateUtf8", "07 03 eda080"}, CorruptCase{"aboveUnicode", "07 04 f4908080"},
                      CorruptCase{"cutUtf8", "07 01 e5"}, CorruptCase{"invalidLargeInt", "05 01 ff"}),
    [](const auto &p) { return std::string(p.param.name); });

// ---- method calls and envelopes ---------------------------------------------------

TEST(MethodCodec, CallIsNameThenArguments)
{
    const QByteArray bytes = encodeMethodCall({QStringLiteral("getInsertedUsbDevices"), Value()});
    // A call is two encoded values back to back with no byte in front: the name, 21 characters
    // long and so size 15 in hex, then the arguments. Null arguments are still written, as 00.
    EXPECT_EQ(bytes.toHex(' '), (hex("07 15") + "getInsertedUsbDevices" + hex("00")).toHex(' '));
    const auto call = decodeMethodCall(bytes);
    ASSERT_TRUE(call);
    EXPECT_EQ(call->method, QStringLiteral("getInsertedUsbDevices"));
    EXPECT_TRUE(call->arguments.isNull());

    const StringMap arguments{{"deviceId", Value("1-2-3")}, {"ratio", Value(0.25)}};
    // Padding inside the arguments counts from the start of the call, name included. Here the type
    // byte of 0.25 ends at offset 30, so two pad bytes follow; the map encoded alone would need
    // five. Encoder and decoder must therefore treat the call as one message.
    const auto withMap = decodeMethodCall(encodeMethodCall({QStringLiteral("m"), Value(arguments)}));
    ASSERT_TRUE(withMap);
    EXPECT_EQ(withMap->arguments, Value(arguments));
}

TEST(MethodCodec, CorruptCallsAreRejected)
{
    // In turn: no bytes at all, a name without arguments, a name that is an integer, a byte left
    // over after the arguments, and a name whose size runs past the end.
    for (const char *bytes : {"", "07 01 6d", "03 01000000 00", "07 01 6d 00 00", "07 05 6d 00"}) {
        QString error;
        EXPECT_FALSE(decodeMethodCall(hex(bytes), &error)) << bytes;
        EXPECT_FALSE(error.isEmpty()) << bytes;
    }
}

TEST(MethodCodec, EnvelopesEncodeExactly)
{
    // The first byte of a reply tells its kind: 00 is followed by the result, 01 by the error's
    // code, message and details.
    EXPECT_EQ(encodeSuccessEnvelope(Value(true)).toHex(' '), hex("00 01").toHex(' '));
    // The double of a success reply is aligned from the envelope byte on.
    EXPECT_EQ(encodeSuccessEnvelope(Value(1.0)).toHex(' '), hex("00 06 000000000000 000000000000f03f").toHex(' '));
    // A missing message is written as null to hold its place, while a missing stack trace, being
    // last, adds nothing.
    EXPECT_EQ(encodeErrorEnvelope("E", std::nullopt, Value()).toHex(' '), hex("01 07 01 45 00 00").toHex(' '));
    EXPECT_EQ(encodeErrorEnvelope("E", QStringLiteral("m"), Value(1), QStringLiteral("s")).toHex(' '),
              hex("01 07 01 45 07 01 6d 03 01000000 07 01 73").toHex(' '));
    // Not implemented is a reply of no bytes, which keeps it distinct from a success with a null
    // result, 00 00.
    EXPECT_TRUE(encodeNotImplemented().isEmpty());
}

struct EnvelopeCase {
    const char *name;
    const char *bytes;
    MethodResponse expected;
    friend void PrintTo(const EnvelopeCase &c, std::ostream *os) { *os << c.name; }
};

class EnvelopeTest : public ::testing::TestWithParam<EnvelopeCase>
{
};

// Compares whole responses, so the kind, the result or error fields and the stack trace all have
// to match.
TEST_P(EnvelopeTest, Decodes)
{
    QString error;
    const auto response = decodeEnvelope(hex(GetParam().bytes), &error);
    ASSERT_TRUE(response) << error.toStdString();
    EXPECT_EQ(*response, GetParam().expected);
}

// The trace is set on the finished response, because the error call here takes only code, message
// and details.
MethodResponse errorWithTrace(QString trace)
{
    MethodResponse response = MethodResponse::error("E", QStringLiteral("m"), Value(1));
    response.stackTrace = std::move(trace);
    return response;
}

// An error without a trace and one with an explicit null trace decode to equal responses, so the
// decoder must accept both lengths.
INSTANTIATE_TEST_SUITE_P(
    Replies, EnvelopeTest,
    ::testing::Values(EnvelopeCase{"notImplemented", "", MethodResponse::notImplemented()},
                      EnvelopeCase{"success", "00 07 01 61", MethodResponse::success(Value("a"))},
                      EnvelopeCase{"successNull", "00 00", MethodResponse::success(Value())},
                      EnvelopeCase{"error", "01 07 01 45 00 00", MethodResponse::error("E")},
                      EnvelopeCase{"errorNullTrace", "01 07 01 45 00 00 00", MethodResponse::error("E")},
                      EnvelopeCase{"errorWithTrace", "01 07 01 45 07 01 6d 03 01000000 07 01 73",
                                   errorWithTrace("s")}),
    [](const auto &p) { return std::string(p.param.name); });

TEST(MethodCodec, CorruptEnvelopesAreRejected)
{
    // In turn: an unknown first byte, a success without a result, a byte after the result, an
    // integer as code, an integer as message, missing details, an integer as trace, and a byte
    // after the null trace.
    for (const char *bytes : {"02 00", "00", "00 00 00", "01 03 01000000 00 00", "01 07 01 45 03 01000000 00",
                              "01 07 01 45 00", "01 07 01 45 00 00 03 01000000", "01 07 01 45 00 00 00 00"}) {
        QString error;
        EXPECT_FALSE(decodeEnvelope(hex(bytes), &error)) << bytes;
        EXPECT_FALSE(error.isEmpty()) << bytes;
    }
}

} // namespace
