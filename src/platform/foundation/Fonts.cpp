#include "Fonts.h"

#include "Logging.h"

#include <QByteArray>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QList>
#include <QPair>
#include <QResource>
#include <QStringList>
#include <QtEndian>

namespace {

struct Bundled
{
    const char *file;   // in the resource folder ":/fonts"
    const char *family; // the family it is registered as
    const char *style;
};

// Liberation Sans is metric-compatible with Helvetica and Arial; Roboto
// Condensed stands for the condensed DIN faces (it has a true light weight);
// Droid Sans Fallback carries the Chinese glyphs. Each is registered under a
// family name of our own: a machine may have the same faces installed under
// their own names, in other versions, and Qt then draws with the machine's
// file, whichever is registered last.
constexpr Bundled kSans{"LiberationSans-Regular.ttf", "Zorvik Sans", "Regular"};
constexpr Bundled kSansBold{"LiberationSans-Bold.ttf", "Zorvik Sans", "Bold"};
constexpr Bundled kCondensed{"RobotoCondensed-Regular.ttf", "Zorvik Condensed", "Regular"};
constexpr Bundled kCondensedLight{"RobotoCondensed-Light.ttf", "Zorvik Condensed", "Light"};
constexpr Bundled kCjk{"DroidSansFallback.ttf", "Zorvik CJK", "Regular"};
constexpr Bundled kAll[] = {kSans, kSansBold, kCondensed, kCondensedLight, kCjk};

const Bundled &bundledFor(Fonts::Face face)
{
    switch (face) {
    case Fonts::Face::System:
    case Fonts::Face::Helvetica:
        return kSans;
    case Fonts::Face::SystemBold:
    case Fonts::Face::HelveticaBold:
        return kSansBold;
    case Fonts::Face::Condensed:
        return kCondensed;
    case Fonts::Face::CondensedLight:
        return kCondensedLight;
    }
    return kSans;
}

QString pathOf(const Bundled &bundled)
{
    return QStringLiteral(":/fonts/") + QLatin1String(bundled.file);
}

QByteArray utf16BigEndian(const QString &text)
{
    QByteArray out;
    for (const QChar c : text) {
        out.append(char(c.unicode() >> 8));
        out.append(char(c.unicode() & 0xff));
    }
    return out;
}

void putU16(QByteArray &out, int value)
{
    out.append(char((value >> 8) & 0xff));
    out.append(char(value & 0xff));
}

// An OpenType "name" table (format 0, Windows platform, Unicode BMP, US
// English) naming the family, its style, the full name and the PostScript name.
QByteArray nameTable(const Bundled &bundled)
{
    const QString family = QLatin1String(bundled.family);
    const QString style = QLatin1String(bundled.style);
    const QString postScript = QString(family + QLatin1Char('-') + style).remove(QLatin1Char(' '));
    const QList<QPair<int, QString>> names = {
        {1, family}, {2, style}, {4, family + QLatin1Char(' ') + style}, {6, postScript}};
    QByteArray strings;
    QByteArray table;
    putU16(table, 0);
    putU16(table, int(names.size()));
    putU16(table, 6 + 12 * int(names.size()));
    for (const auto &[id, text] : names) {
        const QByteArray encoded = utf16BigEndian(text);
        putU16(table, 3);     // Windows
        putU16(table, 1);     // Unicode BMP
        putU16(table, 0x409); // US English
        putU16(table, id);
        putU16(table, int(encoded.size()));
        putU16(table, int(strings.size()));
        strings += encoded;
    }
    return table + strings;
}

quint32 readU32(const QByteArray &data, qsizetype at)
{
    return qFromBigEndian<quint32>(data.constData() + at);
}

// The font file with its "name" table replaced by ours (appended, the table
// directory pointed at it), so it registers under our family name whatever
// other fonts the machine has; empty when the file is no TrueType/OpenType font.
QByteArray renamed(const QByteArray &font, const Bundled &bundled)
{
    if (font.size() < 12)
        return QByteArray();
    const int tables = qFromBigEndian<quint16>(font.constData() + 4);
    if (12 + 16 * qsizetype(tables) > font.size())
        return QByteArray();
    for (int i = 0; i < tables; ++i) {
        const qsizetype record = 12 + 16 * qsizetype(i);
        if (font.mid(record, 4) != "name")
            continue;
        const QByteArray name = nameTable(bundled);
        QByteArray out = font;
        while (out.size() % 4)
            out.append('\0');
        const quint32 offset = quint32(out.size());
        out += name;
        while (out.size() % 4)
            out.append('\0');
        quint32 sum = 0;
        for (qsizetype at = offset; at < out.size(); at += 4)
            sum += readU32(out, at);
        qToBigEndian<quint32>(sum, out.data() + record + 4);
        qToBigEndian<quint32>(offset, out.data() + record + 8);
        qToBigEndian<quint32>(quint32(name.size()), out.data() + record + 12);
        return out;
    }
    return QByteArray();
}

QByteArray resourceBytes(const QString &path)
{
    const QResource resource(path);
    if (!resource.isValid())
        return QByteArray();
    return resource.uncompressedData();
}

} // namespace

namespace Fonts {

bool install()
{
    static const bool installed = [] {
        bool ok = true;
        for (const Bundled &bundled : kAll) {
            const QString path = pathOf(bundled);
            const QByteArray bytes = renamed(resourceBytes(path), bundled);
            const int id = bytes.isEmpty() ? -1 : QFontDatabase::addApplicationFontFromData(bytes);
            if (id < 0 || !QFontDatabase::applicationFontFamilies(id).contains(QLatin1String(bundled.family))) {
                qCWarning(lcApp) << "the bundled font" << path
                                 << "did not load; texts fall back to the machine's fonts";
                ok = false;
            }
        }
        QGuiApplication::setFont(face(Face::System, kDefaultPixelSize));
        return ok;
    }();
    return installed;
}

QFont face(Face which, int pixelSize)
{
    QFont font;
    font.setFamilies({family(which), cjkFamily()});
    switch (which) {
    case Face::SystemBold:
    case Face::HelveticaBold:
        font.setWeight(QFont::Bold);
        break;
    case Face::CondensedLight:
        font.setWeight(QFont::Light);
        break;
    case Face::System:
    case Face::Helvetica:
    case Face::Condensed:
        font.setWeight(QFont::Normal);
        break;
    }
    font.setStyle(QFont::StyleNormal);
    font.setStretch(QFont::AnyStretch);
    // Outlines are fitted to the pixel grid the same way whatever the
    // machine's font configuration prefers.
    font.setHintingPreference(QFont::PreferVerticalHinting);
    font.setPixelSize(pixelSize);
    return font;
}

QString family(Face face)
{
    return QLatin1String(bundledFor(face).family);
}

QString resourcePath(Face face)
{
    return pathOf(bundledFor(face));
}

QString cjkFamily()
{
    return QLatin1String(kCjk.family);
}

QString cjkResourcePath()
{
    return pathOf(kCjk);
}

} // namespace Fonts
