#pragma once

#include "BoundedDataStream.h"

#include <QByteArray>
#include <QDataStream>
#include <QHash>
#include <QIODevice>
#include <QList>
#include <QPair>
#include <QString>
#include <initializer_list>
#include <optional>

// Our keyed archives: a magic word, the format's own header words (a version,
// say), the number of entries, then each key with its value in the order
// given (Qt 6.0 stream format). Stored archives depend on these bytes.
namespace KeyedArchive {

// More entries than any of our records has: a damaged count reads nothing.
constexpr quint32 kMaxEntries = 64;

template <typename Value>
QByteArray write(quint32 magic, std::initializer_list<quint32> header, const QList<QPair<QString, Value>> &entries)
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << magic;
    for (quint32 word : header)
        out << word;
    out << quint32(entries.size());
    for (const auto &entry : entries)
        out << entry.first << entry.second;
    return data;
}

// The entries of an archive whose magic and header words are these; nothing
// for any other bytes (why then says what was wrong). A key missing from the
// archive is simply absent. The bytes come from a file of ours that may be
// damaged: they are read within BoundedDataStream's bounds.
template <typename Value>
std::optional<QHash<QString, Value>> read(const QByteArray &data, quint32 magic, std::initializer_list<quint32> header,
                                          QString *why = nullptr)
{
    BoundedDataStream in(data);
    auto refuse = [&](const QString &what) {
        if (why)
            *why = what;
        return std::nullopt;
    };
    quint32 word = 0;
    if (!in.read(&word))
        return refuse(in.error());
    if (word != magic)
        return refuse(QStringLiteral("not an archive of this record"));
    for (quint32 expected : header) {
        if (!in.read(&word))
            return refuse(in.error());
        if (word != expected)
            return refuse(QStringLiteral("an archive of another version (%1)").arg(word));
    }
    quint32 count = 0;
    if (!in.read(&count))
        return refuse(in.error());
    if (count > kMaxEntries)
        return refuse(QStringLiteral("%1 entries, more than %2").arg(count).arg(kMaxEntries));
    QHash<QString, Value> entries;
    for (quint32 i = 0; i < count; ++i) {
        QString key;
        Value value;
        if (!in.read(&key) || !in.read(&value))
            return refuse(in.error());
        entries.insert(key, value);
    }
    return entries;
}

} // namespace KeyedArchive
