#include "Fonts.h"

#include <QFile>
#include <QFontInfo>
#include <QGlyphRun>
#include <QLabel>
#include <QRawFont>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace {

QByteArray resourceBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Our family, with the same glyphs and advances and the same tables as the
// file we bring: Qt draws with that file, not one of the machine's (the same
// face in another version, or what its configuration maps a family to).
::testing::AssertionResult sameFace(const QRawFont &drawn, const QString &family, const QRawFont &bundled,
                                    const QString &text)
{
    if (!drawn.isValid() || !bundled.isValid())
        return ::testing::AssertionFailure() << "no font";
    if (drawn.familyName() != family)
        return ::testing::AssertionFailure()
               << "drawn with " << drawn.familyName().toStdString() << ", not " << family.toStdString();
    for (const char *table : {"head", "hmtx", "cmap"})
        if (drawn.fontTable(table) != bundled.fontTable(table))
            return ::testing::AssertionFailure() << "not the bundled file (its " << table << " table differs)";
    const QList<quint32> glyphs = drawn.glyphIndexesForString(text);
    if (glyphs != bundled.glyphIndexesForString(text))
        return ::testing::AssertionFailure() << "other glyphs for \"" << text.toStdString() << "\"";
    if (drawn.advancesForGlyphIndexes(glyphs) != bundled.advancesForGlyphIndexes(glyphs))
        return ::testing::AssertionFailure() << "other advances for \"" << text.toStdString() << "\"";
    return ::testing::AssertionSuccess();
}

} // namespace

// Every face a screen asks for is drawn from the file the program brings,
// whatever fonts of the same name the machine has or what its configuration
// maps them to (scripts/test runs this again under hostile configurations).
TEST(Fonts, EveryFaceIsDrawnFromTheBundledFile)
{
    ASSERT_TRUE(Fonts::install());
    const QString text = QStringLiteral("Show password 0123456789 % 100% 4K/30 …");
    for (const Fonts::Face face : {Fonts::Face::System, Fonts::Face::SystemBold, Fonts::Face::Helvetica,
                                   Fonts::Face::HelveticaBold, Fonts::Face::Condensed, Fonts::Face::CondensedLight}) {
        SCOPED_TRACE(Fonts::resourcePath(face).toStdString());
        const QFont font = Fonts::face(face, 17);
        EXPECT_EQ(QFontInfo(font).family(), Fonts::family(face));
        EXPECT_EQ(QFontInfo(font).pixelSize(), 17);
        const QRawFont bundled(resourceBytes(Fonts::resourcePath(face)), 17, font.hintingPreference());
        EXPECT_TRUE(sameFace(QRawFont::fromFont(font), Fonts::family(face), bundled, text));
    }
}

// Chinese texts take their glyphs from the bundled CJK face, Latin ones from
// the face asked for.
TEST(Fonts, ChineseGlyphsComeFromTheBundledCjkFace)
{
    const QString chinese = QStringLiteral("连接相机，请稍候");
    const QFont font = Fonts::face(Fonts::Face::System, 15);
    QTextLayout layout(QStringLiteral("Zorvik ") + chinese, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QRawFont latin(resourceBytes(Fonts::resourcePath(Fonts::Face::System)), 15, font.hintingPreference());
    const QRawFont cjk(resourceBytes(Fonts::cjkResourcePath()), 15, font.hintingPreference());
    int runs = 0;
    for (const QGlyphRun &run : layout.glyphRuns()) {
        const QRawFont drawn = run.rawFont();
        if (drawn.familyName() == Fonts::cjkFamily())
            EXPECT_TRUE(sameFace(drawn, Fonts::cjkFamily(), cjk, chinese));
        else
            EXPECT_TRUE(sameFace(drawn, Fonts::family(Fonts::Face::System), latin, QStringLiteral("Zorvik")));
        ++runs;
    }
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(cjk.supportsCharacter(chinese.at(0)));
}

// A widget that sets no font draws with the bundled system face.
TEST(Fonts, TheApplicationsDefaultIsTheSystemFace)
{
    QLabel label(QStringLiteral("Zorvik"));
    EXPECT_EQ(QFontInfo(label.font()).family(), Fonts::family(Fonts::Face::System));
    EXPECT_EQ(QFontInfo(label.font()).pixelSize(), Fonts::kDefaultPixelSize);
    QFont bold;
    bold.setBold(true);
    EXPECT_TRUE(sameFace(QRawFont::fromFont(bold), Fonts::family(Fonts::Face::SystemBold),
                         QRawFont(resourceBytes(Fonts::resourcePath(Fonts::Face::SystemBold)), Fonts::kDefaultPixelSize,
                                  bold.hintingPreference()),
                         QStringLiteral("Zorvik 12")));
}
