/*
 * Fills a command from a dictionary and ties it weakly to the screen that asked. The link sets the
 * requester on queueing and looks it up when the reply comes.
 */
#include "HVSendObject.h"

#include "HVJsonPaser.h"
#include "KDSocketServeDelegate.h"

std::shared_ptr<HVSendObject> HVSendObject::initWithLoadingData(const QVariantMap &dic)
{
    auto object = std::make_shared<HVSendObject>();
    object->m_cmd = dic.value(QStringLiteral("cmd")).toString();
    object->m_name = dic.value(QStringLiteral("name")).toString();
    object->m_type = dic.value(QStringLiteral("type")).toString();
    object->m_msgId = HVJsonPaser::intValue(dic.value(QStringLiteral("msg_id")));
    object->m_path = dic.value(QStringLiteral("path")).toString();
    object->m_loadedData = dic.value(QStringLiteral("loadedData")).toByteArray();
    object->m_allSize = HVJsonPaser::integerValue(dic.value(QStringLiteral("allSize")));
    object->m_status = dic.value(QStringLiteral("status")).toString();
    return object;
}

KDSocketServeDelegate *HVSendObject::requester() const
{
    // The lock lasts for this read; the returned plain pointer keeps nothing alive, so use it at
    // once.
    const std::shared_ptr<KDSocketServeDelegate *> handle = m_requester.lock();
    return handle ? *handle : nullptr;
}

void HVSendObject::setRequester(KDSocketServeDelegate *requester)
{
    m_requester = requester ? requester->weakHandle() : std::weak_ptr<KDSocketServeDelegate *>();
    // Set for null too, so that answerTo does not fall back to the current delegate.
    m_hasRequester = true;
}
