#include "JsonModelMapper.h"

#include <QMetaProperty>
#include <QObject>

namespace JsonModelMapper {

QStringList apply(QObject *model, const QVariantMap &json)
{
    QStringList set;
    if (!model)
        return set;
    const QMetaObject *meta = model->metaObject();
    for (auto it = json.cbegin(); it != json.cend(); ++it) {
        const int index = meta->indexOfProperty(it.key().toUtf8().constData());
        // objectName is Qt's own, never the server's.
        if (index < QObject::staticMetaObject.propertyCount())
            continue;
        const QMetaProperty property = meta->property(index);
        if (!property.isWritable())
            continue;
        QVariant value = it.value();
        const QMetaType type = property.metaType();
        if (type.id() != QMetaType::QVariant && value.metaType() != type) {
            if (!value.canConvert(type) || !value.convert(type))
                continue;
        }
        if (property.write(model, value))
            set << it.key();
    }
    return set;
}

} // namespace JsonModelMapper
