#include "JNFirstSquareProperties.h"

#include "JsonModelMapper.h"

namespace {
const QStringList &listMembers()
{
    static const QStringList names{QStringLiteral("indexCarouselData"), QStringLiteral("picInfoData"),
                                   QStringLiteral("recommendData"), QStringLiteral("typeInfoData"),
                                   QStringLiteral("videoInfoData")};
    return names;
}
} // namespace

std::shared_ptr<JNFirstSquareProperties> JNFirstSquareProperties::fromDictionary(const QVariantMap &dictionary)
{
    auto model = std::make_shared<JNFirstSquareProperties>();
    // Only the JSON types the feed uses: a list member must be an array, the
    // code a text or a number (written as its text).
    QVariantMap accepted;
    const QVariant code = dictionary.value(QStringLiteral("code"));
    const int codeType = code.typeId();
    if (codeType == QMetaType::QString || codeType == QMetaType::Double || codeType == QMetaType::Int ||
        codeType == QMetaType::LongLong || codeType == QMetaType::ULongLong || codeType == QMetaType::UInt) {
        // A number beyond 64 bits counts as missing.
        const QString text = JsonModelMapper::numberText(code);
        if (codeType == QMetaType::QString || !text.isEmpty())
            accepted.insert(QStringLiteral("code"), text);
    }
    for (const QString &name : listMembers()) {
        const auto it = dictionary.constFind(name);
        if (it != dictionary.cend() && it->typeId() == QMetaType::QVariantList)
            accepted.insert(name, *it);
    }
    model->m_present = JsonModelMapper::apply(model.get(), accepted);
    return model;
}

QVariantMap JNFirstSquareProperties::toDictionary() const
{
    QVariantMap out;
    for (const QString &name : m_present)
        out.insert(name, property(name.toUtf8().constData()));
    return out;
}

bool JNFirstSquareProperties::isCompleteFeed() const
{
    if (!has(QStringLiteral("code")) || m_code != kSuccessCode)
        return false;
    return has(QStringLiteral("indexCarouselData")) || has(QStringLiteral("typeInfoData")) ||
           has(QStringLiteral("picInfoData"));
}
