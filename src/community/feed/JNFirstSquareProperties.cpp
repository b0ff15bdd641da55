/*
 * Builds the feed model from a JSON dictionary or from the cache's CBOR map, and turns it back
 * into a dictionary. Both ways in record the accepted members in m_present, and toDictionary() and
 * isCompleteFeed() go by that record. Lists from a dictionary are set through JsonModelMapper;
 * those from CBOR wait in m_unread until list() converts them into m_lists. While a list's
 * m_unread entry is filled, its m_lists entry is not yet valid.
 */
#include "JNFirstSquareProperties.h"

#include "JNFeedCacheTool.h"
#include "JsonModelMapper.h"

namespace {
// In the order of List.
const QStringList &listMembers()
{
    // fromCbor() uses a name's position here as its List index: picInfoData at 1 must match
    // PicInfo, or its items would be filed under another member.
    static const QStringList names{QStringLiteral("indexCarouselData"), QStringLiteral("picInfoData"),
                                   QStringLiteral("recommendData"), QStringLiteral("typeInfoData"),
                                   QStringLiteral("videoInfoData")};
    return names;
}

// The code as text: a text, or a number written as its text; none for anything else.
std::optional<QString> codeText(const QVariant &code)
{
    // Either form ends as text because isCompleteFeed() compares the code with the text
    // kSuccessCode.
    const int codeType = code.typeId();
    if (codeType != QMetaType::QString && codeType != QMetaType::Double && codeType != QMetaType::Int &&
        codeType != QMetaType::LongLong && codeType != QMetaType::ULongLong && codeType != QMetaType::UInt)
        return std::nullopt;
    if (codeType == QMetaType::QString)
        return code.toString();
    // A number beyond 64 bits counts as missing.
    const QString text = JsonModelMapper::numberText(code);
    if (text.isEmpty())
        return std::nullopt;
    return text;
}
} // namespace

std::shared_ptr<JNFirstSquareProperties> JNFirstSquareProperties::fromDictionary(const QVariantMap &dictionary)
{
    auto model = std::make_shared<JNFirstSquareProperties>();
    // Only the JSON types the feed uses: a list member must be an array, the
    // code a text or a number (written as its text).
    QVariantMap accepted;
    if (const std::optional<QString> code = codeText(dictionary.value(QStringLiteral("code"))))
        accepted.insert(QStringLiteral("code"), *code);
    for (const QString &name : listMembers()) {
        const auto it = dictionary.constFind(name);
        if (it != dictionary.cend() && it->typeId() == QMetaType::QVariantList)
            accepted.insert(name, *it);
    }
    model->m_present = JsonModelMapper::apply(model.get(), accepted);
    return model;
}

std::shared_ptr<JNFirstSquareProperties> JNFirstSquareProperties::fromCbor(const QCborMap &feed)
{
    auto model = std::make_shared<JNFirstSquareProperties>();
    if (const std::optional<QString> code = codeText(feed.value(QStringLiteral("code")).toVariant())) {
        model->m_code = *code;
        model->m_present << QStringLiteral("code");
    }
    const QStringList &names = listMembers();
    for (int i = 0; i < ListCount; ++i) {
        const QCborValue value = feed.value(names.at(i));
        if (!JNFeedCacheTool::isList(value))
            continue;
        model->m_unread[i] = value;
        model->m_present << names.at(i);
    }
    return model;
}

const QVariantList &JNFirstSquareProperties::list(List which) const
{
    // The first read converts the CBOR and clears the entry, so later reads return the stored
    // list. This changes state in a const method, so two threads must not read one model at once.
    if (std::optional<QCborValue> &unread = m_unread[which]) {
        m_lists[which] = JNFeedCacheTool::list(*unread).toVariantList();
        unread.reset();
    }
    return m_lists[which];
}

void JNFirstSquareProperties::setList(List which, const QVariantList &items)
{
    // Without this reset the next list() would overwrite items with the cached value.
    m_unread[which].reset();
    m_lists[which] = items;
}

qsizetype JNFirstSquareProperties::picInfoCount() const
{
    return m_unread[PicInfo] ? JNFeedCacheTool::listLength(*m_unread[PicInfo]) : m_lists[PicInfo].size();
}

std::function<QVariantList()> JNFirstSquareProperties::picInfoReader() const
{
    if (!m_unread[PicInfo])
        return {};
    // The job holds its own copy of the CBOR value and does not touch the model, so it may outlive
    // it.
    return [unread = *m_unread[PicInfo]] { return JNFeedCacheTool::list(unread).toVariantList(); };
}

QVariantMap JNFirstSquareProperties::toDictionary() const
{
    QVariantMap out;
    // Reading through property() converts each list that is still unread, so the whole cached feed
    // is converted here.
    for (const QString &name : m_present)
        out.insert(name, property(name.toUtf8().constData()));
    return out;
}

bool JNFirstSquareProperties::isCompleteFeed() const
{
    if (!has(QStringLiteral("code")) || m_code != kSuccessCode)
        return false;
    // Presence is enough: code "20000" with an empty typeInfoData counts as complete.
    return has(QStringLiteral("indexCarouselData")) || has(QStringLiteral("typeInfoData")) ||
           has(QStringLiteral("picInfoData"));
}
