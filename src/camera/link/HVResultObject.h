#pragma once

#include "HVSendObject.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>

// The object of "LOADING_NOTIFICATION" and "LOADED_NOTIFICATION": the bytes of
// the read just completed, all bytes of the transfer so far, and the request
// they answer.
class HVResultObject
{
public:
    HVResultObject() = default;
    HVResultObject(const QByteArray &loadingData, const QByteArray &loadedData, const HVSendObjectPtr &downObject);

    QByteArray loadingData() const { return m_loadingData; }
    qint64 loadingSize() const { return m_loadingSize; }
    QByteArray loadedData() const { return m_loadedData; }
    qint64 loadedSize() const { return m_loadedSize; }
    QString name() const { return m_name; }
    QString type() const { return m_type; }
    QString path() const { return m_path; }
    qint64 allSize() const { return m_allSize; }
    QString status() const { return m_status; }

    void setLoadingData(const QByteArray &v)
    {
        m_loadingData = v;
        m_loadingSize = v.size();
    }
    void setLoadedData(const QByteArray &v)
    {
        m_loadedData = v;
        m_loadedSize = v.size();
    }
    // Counts without the bytes, for transfers that stream to a file.
    void setLoadingSize(qint64 v) { m_loadingSize = v; }
    void setLoadedSize(qint64 v) { m_loadedSize = v; }
    void setName(const QString &v) { m_name = v; }
    void setType(const QString &v) { m_type = v; }
    void setPath(const QString &v) { m_path = v; }
    void setAllSize(qint64 v) { m_allSize = v; }
    void setStatus(const QString &v) { m_status = v; }

private:
    QByteArray m_loadingData;
    qint64 m_loadingSize = 0;
    QByteArray m_loadedData;
    qint64 m_loadedSize = 0;
    QString m_name;
    QString m_type;
    QString m_path;
    qint64 m_allSize = 0;
    QString m_status;
};

Q_DECLARE_METATYPE(HVResultObject)
