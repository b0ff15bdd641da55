#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QString>
#include <functional>
#include <vector>

// Damage an archive of ours can meet, made from a good archive of it: values
// that asked QDataStream's reader to recurse without end or to allocate
// gigabytes, and bytes cut short.
struct ArchiveDamage
{
    const char *name; // a test name: letters and digits only
    // The damaged archive: beforeValue (everything of a good archive up to a
    // value) followed by the damage, or the good archive itself cut short.
    std::function<QByteArray(const QByteArray &beforeValue, const QByteArray &good)> make;
};

inline QByteArray streamed(const std::function<void(QDataStream &)> &write)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    write(out);
    return bytes;
}

inline const std::vector<ArchiveDamage> &archiveDamages()
{
    static const std::vector<ArchiveDamage> damages = {
        {"ListNested200000Deep",
         [](const QByteArray &beforeValue, const QByteArray &) -> QByteArray {
             // Each level a list of one item, as a QVariant: type 9, not null, 1 item.
             return beforeValue + streamed([](QDataStream &out) {
                        for (int i = 0; i < 200000; ++i)
                            out << quint32(9) << qint8(0) << quint32(1);
                        out << quint32(2) << qint8(0) << qint32(7);
                    });
         }},
        {"ListOf0xFFFFFFF0Items",
         [](const QByteArray &beforeValue, const QByteArray &) -> QByteArray {
             return beforeValue + streamed([](QDataStream &out) {
                        out << quint32(9) << qint8(0) << quint32(0xFFFFFFF0u) << quint32(2) << qint8(0) << qint32(7);
                    });
         }},
        {"StringOf0x7FFFFFFEBytes",
         [](const QByteArray &beforeValue, const QByteArray &) -> QByteArray {
             return beforeValue + streamed([](QDataStream &out) {
                        out << quint32(10) << qint8(0) << quint32(0x7FFFFFFEu) << quint32(0x00410042u);
                    });
         }},
        {"Truncated",
         [](const QByteArray &, const QByteArray &good) -> QByteArray { return good.left(good.size() / 2); }},
    };
    return damages;
}
