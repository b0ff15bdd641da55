#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

struct OrderedJsonValue;

// One element of the camera's list of one-key settings (the "param" of the
// all-settings reply): the setting name and its value.
struct HVSettingPair
{
    QString name;
    QVariant value;

    bool operator==(const HVSettingPair &other) const { return name == other.name && value == other.value; }
};

using HVSettingPairs = QList<HVSettingPair>;

namespace HVSettingPairList {

// The pairs of a JSON array of one-member objects, in order. The name of an
// element is the member listed first in the text; an element that is not an
// object, or has no member, is skipped. A JSON null becomes an empty text.
HVSettingPairs fromJsonArray(const OrderedJsonValue &array);

// The pairs of the member "param" of a whole reply text; empty when the text is
// not JSON or "param" is not an array.
HVSettingPairs fromReplyText(const QByteArray &replyText, bool *readable = nullptr);

// The same from already parsed elements (QVariantMap). Such maps have lost the
// camera's member order; an element with several members gives the member whose
// name sorts first. Prefer fromReplyText where the text is at hand.
HVSettingPairs fromVariantList(const QVariantList &elements);

} // namespace HVSettingPairList
