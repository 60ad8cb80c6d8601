/*
 * Checks the host link frame codec, where a frame is a four-byte little-endian body length
 * followed by a body whose first byte names its kind. EncodeFrame builds both parts, and a reader
 * must call DecodeFrameHeader on the first FrameHeaderSize bytes before DecodeFrameBody on the
 * rest. Round-trip cases cover extreme integers and awkward text, layout cases pin exact bytes,
 * and refusal cases feed wrong kinds, wrong body lengths, out-of-range header lengths and text too
 * long for one frame.
 */
#include "hostlink/Frame.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

using namespace blockdock;
using namespace blockdock::hostlink;

namespace {

// Decodes a whole encoded frame the way a reader of a stream would: header first, then exactly the
// body it announces.
std::optional<Frame> decode(const QByteArray& encoded)
{
    // Anything shorter than a header cannot be a frame; checking first keeps DecodeFrameHeader
    // from reading past the buffer.
    if (encoded.size() < static_cast<qsizetype>(FrameHeaderSize))
        return std::nullopt;
    const auto size = DecodeFrameHeader(encoded.constData());
    // A declared length that differs from the bytes actually present, by even one, counts as a
    // failed decode.
    if (!size || *size != encoded.size() - FrameHeaderSize)
        return std::nullopt;
    return DecodeFrameBody(encoded.constData() + FrameHeaderSize, *size);
}

// Builds a byte array from small integers, so values above 127 such as 0xfe can be written without
// char sign casts.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (const int v : values)
        out.append(static_cast<char>(v));
    return out;
}

// The name becomes the generated test's name through the lambda passed to
// INSTANTIATE_TEST_SUITE_P.
struct RoundTripCase {
    const char* name;
    Frame frame;
};

class FrameRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(FrameRoundTrip, DecodesToWhatWasEncoded)
{
    const QByteArray encoded = EncodeFrame(GetParam().frame);
    // An empty result is how EncodeFrame refuses a frame, so a round trip is meaningful only after
    // this check.
    ASSERT_FALSE(encoded.isEmpty());
    const auto decoded = decode(encoded);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, GetParam().frame);
}

// Each case is one frame kind at an edge: the largest uint64 and smallest int64, text holding a
// surrogate pair or an embedded zero, and empty text.
INSTANTIATE_TEST_SUITE_P(
    Frames, FrameRoundTrip,
    ::testing::Values(
        RoundTripCase{"PostWithExtremeParameters",
                      PostFrame{Message{UM_HOST_COMMAND, std::numeric_limits<std::uint64_t>::max(),
                                        std::numeric_limits<std::int64_t>::min()}}},
        RoundTripCase{"PostOfNegativeOne", PostFrame{Message{UM_HOST_REQUEST, 12345, -1}}},
        RoundTripCase{"CopyDataWithChineseAndSurrogates",
                      CopyDataFrame{0x7fffffff, 412, QStringLiteral("\\我的收藏\\厨房 \U0001F600")}},
        RoundTripCase{"CopyDataWithEmptyText", CopyDataFrame{7, 416, QString()}},
        RoundTripCase{"CopyDataWithEmbeddedZero", CopyDataFrame{7, 411, QString(QChar(0)) + QStringLiteral("x")}},
        RoundTripCase{"SetText", SetTextFrame{QStringLiteral("/home/u/库/门.dwg")}},
        RoundTripCase{"SetEmptyText", SetTextFrame{QString()}},
        RoundTripCase{"ResultTrue", CopyDataResultFrame{true}},
        RoundTripCase{"ResultFalse", CopyDataResultFrame{false}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FrameLayout, IsLittleEndianWithKindFirst)
{
    // Post body of 21 bytes: kind 1, a four-byte id (0x0102 stored low byte first), an eight-byte
    // wParam and an eight-byte lParam, so -2 appears as 0xfe followed by seven 0xff.
    EXPECT_EQ(EncodeFrame(PostFrame{Message{0x0102, 0x03, -2}}),
              bytes({21, 0, 0, 0, 1, 0x02, 0x01, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0xfe, 0xff, 0xff, 0xff, 0xff, 0xff,
                     0xff, 0xff}));
    // Copy-data body of 17 bytes: kind 2, an eight-byte sender, a four-byte code (414 is 0x019e,
    // stored 0x9e 0x01), then two UTF-16 code units of two bytes each.
    EXPECT_EQ(EncodeFrame(CopyDataFrame{5, 414, QStringLiteral("A门")}),
              bytes({17, 0, 0, 0, 2, 5, 0, 0, 0, 0, 0, 0, 0, 0x9e, 0x01, 0, 0, 0x41, 0, 0xe8, 0x95}));
    // A result is the kind byte 4 plus one byte holding 1 for true, so its body length is 2.
    EXPECT_EQ(EncodeFrame(CopyDataResultFrame{true}), bytes({2, 0, 0, 0, 4, 1}));
}

struct BadBodyCase {
    const char* name;
    QByteArray body;
};

class BadFrameBody : public ::testing::TestWithParam<BadBodyCase> {};

TEST_P(BadFrameBody, IsRefused)
{
    const QByteArray& body = GetParam().body;
    // Only the body decoder is exercised here, so these cases need no header.
    EXPECT_FALSE(DecodeFrameBody(body.constData(), static_cast<std::size_t>(body.size())));
}

// A post body must be exactly 20 bytes after its kind, and copy-data at least 12 (sender and code)
// with an even text length. A result takes exactly one byte that is 0 or 1.
INSTANTIATE_TEST_SUITE_P(
    Frames, BadFrameBody,
    ::testing::Values(BadBodyCase{"Empty", QByteArray()}, BadBodyCase{"KindZero", bytes({0})},
                      BadBodyCase{"KindAfterTheLast", bytes({5, 1})}, BadBodyCase{"KindMax", bytes({255, 0, 0})},
                      BadBodyCase{"PostOneByteShort", bytes({1}) + QByteArray(19, 0)},
                      BadBodyCase{"PostOneByteLong", bytes({1}) + QByteArray(21, 0)},
                      BadBodyCase{"CopyDataWithoutCode", bytes({2}) + QByteArray(11, 0)},
                      BadBodyCase{"CopyDataOddText", bytes({2}) + QByteArray(12, 0) + bytes({0x41})},
                      BadBodyCase{"SetTextOddText", bytes({3, 0x41, 0, 0x42})},
                      BadBodyCase{"ResultWithoutValue", bytes({4})},
                      BadBodyCase{"ResultNeitherZeroNorOne", bytes({4, 2})},
                      BadBodyCase{"ResultTooLong", bytes({4, 1, 0})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FrameHeader, AcceptsOnlyLengthsFromOneToTheLimit)
{
    // Writes size as four little-endian bytes, the same layout EncodeFrame gives its header.
    const auto header = [](std::uint32_t size) {
        return bytes({int(size & 0xff), int((size >> 8) & 0xff), int((size >> 16) & 0xff), int(size >> 24)});
    };
    // A zero length is refused, so every valid frame carries at least its kind byte.
    EXPECT_FALSE(DecodeFrameHeader(header(0).constData()));
    EXPECT_EQ(DecodeFrameHeader(header(1).constData()), 1u);
    EXPECT_EQ(DecodeFrameHeader(header(MaxFrameBody).constData()), MaxFrameBody);
    // One past the limit and the largest uint32 are both refused, so a reader never has to buffer
    // an oversized body.
    EXPECT_FALSE(DecodeFrameHeader(header(MaxFrameBody + 1).constData()));
    EXPECT_FALSE(DecodeFrameHeader(header(0xffffffffu).constData()));
}

TEST(FrameEncoding, RefusesTextBeyondTheLimit)
{
    // A set-text body is one kind byte plus two bytes per UTF-16 unit, so at most (MaxFrameBody -
    // 1) / 2 units fit.
    const qsizetype fits = (MaxFrameBody - 1) / 2;
    // At the limit the encoded size is header, kind byte and 2 * fits bytes.
    EXPECT_EQ(EncodeFrame(SetTextFrame{QString(fits, u'x')}).size(), qsizetype(FrameHeaderSize + 1 + 2 * fits));
    // One more unit adds two bytes and pushes the body past MaxFrameBody whether that limit is odd
    // or even, and EncodeFrame answers with an empty array.
    EXPECT_TRUE(EncodeFrame(SetTextFrame{QString(fits + 1, u'x')}).isEmpty());
}

} // namespace
