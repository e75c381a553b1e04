#include "core/Ansi.h"

#include <gtest/gtest.h>

using namespace kzr::core;

namespace {

struct AnsiCase
{
    const char *bytes;
    const char16_t *text;
};

// Bytes 0x80-0x9F are where Windows-1252 differs from Latin-1; 0x81 is unassigned and kept.
const AnsiCase ansiCases[] = {
    {"plain", u"plain"},           {"\x80", u"\u20ac"}, {"Gr\xfcn", u"Gr\u00fcn"},
    {"\x9f\x8a", u"\u0178\u0160"}, {"\x81", u"\u0081"},
};

TEST(Ansi, DecodesAndEncodesWindows1252)
{
    for (const AnsiCase &c : ansiCases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(fromAnsi(c.bytes), text) << c.bytes;
        EXPECT_EQ(toAnsi(text), QByteArray(c.bytes)) << c.bytes;
    }
}

TEST(Ansi, EveryByteRoundTrips)
{
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    const QString text = fromAnsi(all);
    EXPECT_EQ(text.size(), 256);
    EXPECT_EQ(toAnsi(text), all);
}

TEST(Ansi, UnrepresentableCharactersBecomeQuestionMarks)
{
    // One '?' per character, also for a surrogate pair and for an ignorable character that the
    // encoder would drop; a real SUB character stays SUB.
    EXPECT_EQ(toAnsi(QString::fromUtf16(u"\u20ac\u4e2d\x1a\U0001F600x\u034Fy")),
              QByteArray("\x80?\x1a?x?y"));
}

TEST(Ansi, FitsWhenEveryCharacterHasItsByte)
{
    const struct
    {
        const char16_t *text;
        bool fits;
    } cases[] = {
        {u"", true},         {u"Gr\u00fcn \u20ac", true}, {u"\u0081\x1a?", true},
        {u"\u0416", false},  {u"a\u4e2d", false},         {u"\U0001F600", false},
        {u"a\u034F", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(kzr::core::fitsAnsi(QString::fromUtf16(c.text)), c.fits)
            << QString::fromUtf16(c.text).toStdString();
}

} // namespace
