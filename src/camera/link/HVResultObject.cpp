/*
 * Snapshots a transfer for its notification. The request's fields are copied, so later changes to
 * the request do not show here; a null request leaves them empty or 0.
 */
#include "HVResultObject.h"

HVResultObject::HVResultObject(const QByteArray &loadingData, const QByteArray &loadedData,
                               const HVSendObjectPtr &downObject)
    : m_loadingData(loadingData), m_loadingSize(loadingData.size()), m_loadedData(loadedData),
      m_loadedSize(loadedData.size())
{
    if (downObject) {
        m_name = downObject->name();
        m_type = downObject->type();
        m_path = downObject->path();
        m_allSize = downObject->allSize();
        m_status = downObject->status();
    }
}
