/*
 * Copies JSON values into a QObject's properties through its meta-object and turns JSON numbers
 * into integers or text without undefined casts. Both apply and numberText rely on wholeNumber,
 * which checks the range of a floating value before casting it. No state is kept between calls,
 * and a value that does not fit is skipped while the remaining keys are still applied.
 */
#include "JsonModelMapper.h"

#include <QMetaProperty>
#include <QObject>

#include <cmath>
#include <limits>

namespace JsonModelMapper {

namespace {
// 2^63: the first double past the signed 64-bit range.
constexpr double kBeyondInt64 = 9223372036854775808.0;

bool isFloating(const QVariant &value)
{
    return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

// The lower bound is included because -2^63 fits; the upper is not. NaN and infinity fail too.
bool inInt64Range(double d)
{
    return std::isfinite(d) && d >= -kBeyondInt64 && d < kBeyondInt64;
}

bool isIntegerType(const QMetaType &type)
{
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}
} // namespace

std::optional<qint64> wholeNumber(const QVariant &number)
{
    switch (number.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = number.toDouble();
        // The range test must come before the cast, which is undefined for a double outside it.
        // 42.0 gives 42; 2.5 differs from its truncation 2 and gives none.
        if (!inInt64Range(d) || d != std::trunc(d))
            return std::nullopt;
        return qint64(d);
    }
    case QMetaType::ULongLong:
    case QMetaType::ULong: {
        const qulonglong u = number.toULongLong();
        if (u > qulonglong(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(u);
    }
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::UShort:
        return number.toLongLong();
    default:
        return std::nullopt;
    }
}

QString numberText(const QVariant &number)
{
    if (!isFloating(number))
        return number.toString();
    // Going through the integer writes 3.0 as "3" and 1e15 as all its digits; 2.5 falls through to
    // "2.5".
    if (const std::optional<qint64> whole = wholeNumber(number))
        return QString::number(*whole);
    return inInt64Range(number.toDouble()) ? number.toString() : QString();
}

QStringList apply(QObject *model, const QVariantMap &json)
{
    QStringList set;
    if (!model)
        return set;
    const QMetaObject *meta = model->metaObject();
    // QVariantMap iterates in key order, so setters run, and names are returned, in that order and
    // not in the order of the JSON text.
    for (auto it = json.cbegin(); it != json.cend(); ++it) {
        // An unknown name gives -1 and QObject's own properties have the lowest indexes, so the
        // one comparison below drops both.
        const int index = meta->indexOfProperty(it.key().toUtf8().constData());
        // objectName is Qt's own, never the server's.
        if (index < QObject::staticMetaObject.propertyCount())
            continue;
        const QMetaProperty property = meta->property(index);
        if (!property.isWritable())
            continue;
        QVariant value = it.value();
        const QMetaType type = property.metaType();
        // Qt's own conversion of 1e300 to an integer is undefined.
        if (isIntegerType(type) && isFloating(value)) {
            // A fraction is refused here, since Qt's conversion would round it; the property then
            // keeps its old value.
            const std::optional<qint64> whole = wholeNumber(value);
            if (!whole || (type.sizeOf() < 8 && (*whole < std::numeric_limits<qint32>::min() ||
                                                 *whole > std::numeric_limits<quint32>::max())))
                continue;
        }
        if (type.id() != QMetaType::QVariant && value.metaType() != type) {
            // canConvert looks only at the types; convert can still fail on the content, as for
            // "abc" to an int. It changes the local copy, not json.
            if (!value.canConvert(type) || !value.convert(type))
                continue;
        }
        if (property.write(model, value))
            set << it.key();
    }
    return set;
}

} // namespace JsonModelMapper
