#pragma once

#include "BoundedDataStream.h"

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

// A row's bounds are those of every archive of ours: its length, lists and
// maps inside one another (the row's own map the first), and its values.
constexpr qint64 kMaxBytes = BoundedDataStream::kMaxBytes;
constexpr int kMaxDepth = BoundedDataStream::kMaxDepth;
constexpr qint64 kMaxItems = BoundedDataStream::kMaxItems;

// Why bytes are not one CBOR item of ours within those bounds (definite
// lengths, no tag but encoded CBOR around a byte string, which holds one such
// item itself); empty when they are one.
QString checkCbor(const QByteArray &bytes);

// An earlier version's archive: the dictionary as a Qt 6.0 data stream of
// the values a JSON reply makes, read within the same bounds; no value (why
// set) for any other bytes.
std::optional<QVariantMap> readDataStream(const QByteArray &bytes, QString *why);

} // namespace FeedArchive
