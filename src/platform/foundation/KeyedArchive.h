#pragma once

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
// for any other bytes. A key missing from the archive is simply absent.
template <typename Value>
std::optional<QHash<QString, Value>> read(const QByteArray &data, quint32 magic, std::initializer_list<quint32> header)
{
    QDataStream in(data);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 word = 0;
    in >> word;
    if (in.status() != QDataStream::Ok || word != magic)
        return std::nullopt;
    for (quint32 expected : header) {
        in >> word;
        if (in.status() != QDataStream::Ok || word != expected)
            return std::nullopt;
    }
    quint32 count = 0;
    in >> count;
    if (in.status() != QDataStream::Ok || count > kMaxEntries)
        return std::nullopt;
    QHash<QString, Value> entries;
    for (quint32 i = 0; i < count; ++i) {
        QString key;
        Value value;
        in >> key >> value;
        if (in.status() != QDataStream::Ok)
            return std::nullopt;
        entries.insert(key, value);
    }
    return entries;
}

} // namespace KeyedArchive
