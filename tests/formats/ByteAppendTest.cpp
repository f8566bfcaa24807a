// The exports' in-place appending writes exactly what Qt's conversions wrote
// before, which the byte-for-byte output of every table format rests on.
#include "formats/ByteAppend.h"

#include <QString>
#include <climits>
#include <gtest/gtest.h>

using namespace qir::exports;

namespace {

// Each value is written with 0 to 3 decimals and compared with QString::number in 'f' format. The
// output starts as "x" to check that appendFixed appends to the string and keeps what is already
// there.
TEST(ByteAppendTest, FixedDecimalsRoundAsQtRoundsThem) {
    // Halfway cases of the decimal text, which binary doubles rarely are.
    const double values[] = {0,
                             0.005,
                             0.015,
                             0.125,
                             0.375,
                             1.005,
                             2.675,
                             12.345,
                             99.995,
                             123456.785,
                             1e-7,
                             5.669295,
                             7.55906 * 0.75,
                             3.7795275590551185 * 15,
                             -2.5,
                             -50.125,
                             1e15 + 0.3,
                             -0.001,
                             -0.0,
                             0.5,
                             1.5,
                             2.5,
                             9.5,
                             -99.95,
                             999.9995,
                             1e300,
                             -1e-300,
                             5e-7};
    // The list also covers zero and negative zero, negatives, very large and very small
    // magnitudes, and products whose decimal text is not exact.
    for (const double value : values) {
        for (const int decimals : {0, 1, 2, 3}) {
            std::string out = "x";
            appendFixed(out, value, decimals);
            EXPECT_EQ(out, "x" + QString::number(value, 'f', decimals).toStdString())
                << value << " with " << decimals << " decimals";
        }
    }
}

TEST(ByteAppendTest, WholeNumbersAsQtWritesThem) {
    // LLONG_MIN is included because its magnitude does not fit in a long long, so it cannot be
    // negated and written as a positive number.
    for (const long long value : {0LL, 7LL, -1LL, 1234567890123LL, LLONG_MIN, LLONG_MAX}) {
        std::string out;
        appendNumber(out, value);
        // The expected text comes from QByteArray::number for the same long long value.
        EXPECT_EQ(out, QByteArray::number(value).toStdString());
    }
}

TEST(ByteAppendTest, Utf8AsQtEncodesItStraySurrogatesIncluded) {
    const QChar high(char16_t(0xD83D));
    const QChar low(char16_t(0xDE00));
    // The texts cover empty, plain ASCII, characters that take two and three UTF-8 bytes, a
    // surrogate pair that takes four, and unpaired halves at the end, at the start and before
    // ASCII. The last one mixes a valid pair with stray low and high halves.
    const QString texts[] = {
        QString(),
        QStringLiteral("plain ASCII"),
        QStringLiteral("Ação em Página ÇÃO € ‰ ☃"),
        QStringLiteral("smile \U0001F600 after"),
        QStringLiteral("ends high ") + high,
        low + QStringLiteral(" starts low"),
        QStringLiteral("high") + high + QStringLiteral("then ASCII"),
        QString(high) + low + low + high,
    };
    for (const QString& text : texts) {
        // The output starts as "<" so the test shows that the prefix is kept.
        std::string out = "<";
        appendUtf8(out, text);
        // The expected bytes are whatever toUtf8 produces, including for unpaired surrogates, so
        // appendUtf8 must treat those the same way.
        EXPECT_EQ(out, "<" + text.toUtf8().toStdString()) << text.toStdString();
    }
}

} // namespace
