#pragma once

#include <QUuid>

// Bluetooth's UUIDs are plain QUuids. Those built on the Bluetooth base UUID
// (xxxxxxxx-0000-1000-8000-00805F9B34FB) have a 16- or 32-bit short form.
namespace BleUuid {

constexpr QUuid fromShort(quint32 value)
{
    return QUuid(value, 0x0000, 0x1000, 0x80, 0x00, 0x00, 0x80, 0x5f, 0x9b, 0x34, 0xfb);
}

// The short form, when uuid has one; *ok says whether it has.
inline quint32 toShort(const QUuid &uuid, bool *ok)
{
    *ok = fromShort(uuid.data1) == uuid;
    return *ok ? uuid.data1 : 0;
}

} // namespace BleUuid
