#pragma once

#include "CameraMessages.h"
#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QVariantMap>
#include <memory>

class KDSocketServeDelegate;

// One camera command: its JSON text and what the replies and data-socket
// notifications carry back to the screens. Shared: the send queue, the command
// in flight and the "sending_object" of a reply are the same object.
class HVSendObject
{
public:
    HVSendObject() = default;

    // Fills each field from the key of the same name ("cmd", "name", "type",
    // "msg_id", "path", "loadedData", "allSize", "status"); missing keys leave
    // the field empty or 0.
    static std::shared_ptr<HVSendObject> initWithLoadingData(const QVariantMap &dic);

    QString cmd() const { return m_cmd; }
    void setCmd(const QString &v) { m_cmd = v; }
    int msg_id() const { return m_msgId; }
    void setMsg_id(int v) { m_msgId = v; }
    QString name() const { return m_name; }
    void setName(const QString &v) { m_name = v; }
    QString path() const { return m_path; }
    void setPath(const QString &v) { m_path = v; }
    QString type() const { return m_type; }
    void setType(const QString &v) { m_type = v; }
    QByteArray loadedData() const { return m_loadedData; }
    void setLoadedData(const QByteArray &v) { m_loadedData = v; }
    qint64 allSize() const { return m_allSize; }
    void setAllSize(qint64 v) { m_allSize = v; }
    QString status() const { return m_status; }
    void setStatus(const QString &v) { m_status = v; }

    // A thumbnail/key-frame (1025) or file-part (1285) request: its reply is
    // followed by bytes on the data socket.
    bool isDataRequest() const { return m_msgId == CameraMsg::Thumbnail || m_msgId == CameraMsg::GetFilePart; }

    // The screen that queued the command (the link's delegate then), held
    // weakly: the reply reaches that screen alone, never one that came after
    // it. Null when there was none or it is gone.
    KDSocketServeDelegate *requester() const;
    void setRequester(KDSocketServeDelegate *requester);
    // Whether the command came through the link's queue, which names its
    // requester (none, when no screen was in front). A command set on the
    // link from outside answers to the screen in front when its reply comes.
    bool hasRequester() const { return m_hasRequester; }

private:
    QString m_cmd;
    int m_msgId = 0;
    QString m_name;
    QString m_path;
    QString m_type;
    QByteArray m_loadedData;
    qint64 m_allSize = 0;
    QString m_status;
    std::weak_ptr<KDSocketServeDelegate *> m_requester;
    bool m_hasRequester = false;
};

using HVSendObjectPtr = std::shared_ptr<HVSendObject>;
Q_DECLARE_METATYPE(HVSendObjectPtr)

inline constexpr const char *kStatusLoading = "status_loading";
inline constexpr const char *kStatusCancel = "status_cancel";
