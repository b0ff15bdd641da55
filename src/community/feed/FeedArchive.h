#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>
#include <optional>

// The feed cache's row, read within bounds. A row comes from a file that an
// earlier version may have written or that may be damaged: before it is
// parsed, its structure is walked with a bound on nesting, and no length or
// count is believed beyond the bytes that follow it, so a damaged row is
// refused whole rather than overflowing the stack or asking for gigabytes.
namespace FeedArchive {

// The longest row: four times the largest reply a feed comes in (a number
// the JSON wrote in 2 bytes takes up to 9 in CBOR).
constexpr qint64 kMaxBytes = 32 * 1024 * 1024;
// Lists, maps and tags inside one another, the row's own map the first; a
// hot photo lies 4 deep.
constexpr int kMaxDepth = 64;
// Values in one row, keys and list items included: an 8 MB reply holds at
// most about 4 million.
constexpr qint64 kMaxItems = 4 * 1024 * 1024;

// Why bytes are not one CBOR item of ours within those bounds (definite
// lengths, no tag but encoded CBOR around a byte string, which holds one such
// item itself); empty when they are one.
QString checkCbor(const QByteArray &bytes);

// An earlier version's archive: the dictionary as a Qt 6.0 data stream of
// the values a JSON reply makes, read within the same bounds; no value (why
// set) for any other bytes.
std::optional<QVariantMap> readDataStream(const QByteArray &bytes, QString *why);

} // namespace FeedArchive
