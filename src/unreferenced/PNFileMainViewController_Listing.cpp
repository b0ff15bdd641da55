// The date-grouped album's listing conversation and its day gathering.
#include "PNFileMainViewController.h"

#include "CameraMessages.h"
#include "HVFileManagerObject.h"
#include "HVJsonPaser.h"
#include "HVSendCommandHandler.h"
#include "HVSendObject.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace {
bool isPhotoName(const QString &name)
{
    return name.contains(QLatin1String("jpg"), Qt::CaseInsensitive);
}

bool isVideoName(const QString &name)
{
    return name.contains(QLatin1String("mp4"), Qt::CaseInsensitive);
}
} // namespace

bool PNFileMainViewController::validateUseful(const QString &name)
{
    return HVFileManagerObject::isMediaFolderName(name);
}

QString PNFileMainViewController::listedFolder(const QVariantMap &reply)
{
    QString folder;
    const HVSendObjectPtr sent = reply.value(QStringLiteral("sending_object")).value<HVSendObjectPtr>();
    if (sent) {
        const QJsonObject command = QJsonDocument::fromJson(sent->cmd().toUtf8()).object();
        folder = command.value(QStringLiteral("param")).toString();
        // Options after the folder ("… -D -S") are not part of it.
        const qsizetype options = folder.indexOf(QLatin1String(" -"));
        if (options >= 0)
            folder.truncate(options);
    }
    if (folder.isEmpty())
        folder = QString::fromLatin1(kDcimPath);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

void PNFileMainViewController::fileReceiveCommandNotification(const QVariantMap &reply)
{
    if (HVJsonPaser::intValue(reply.value(QStringLiteral("msg_id")), 0) != CameraMsg::ListFiles)
        return;
    m_lsFlag = true;
    m_listFileArray = reply.value(QStringLiteral("listing")).toList();
    const QString folder = listedFolder(reply);

    QList<Photo> read;
    // One record per camera path, whatever the camera lists twice.
    QSet<QString> listed;
    for (const Photo &photo : std::as_const(m_files))
        listed.insert(photo.path());
    for (const QVariant &element : std::as_const(m_listFileArray)) {
        const QVariantMap entry = element.toMap();
        if (entry.isEmpty())
            continue;
        const QString name = entry.constBegin().key();
        const QString value = entry.constBegin().value().toString();
        if (validateUseful(name)) {
            // A media folder: asked for at once; what the listing names after
            // it are not files of the album.
            ++m_validateUseCount;
            const QString path = folder + name;
            m_lsPathArray << path;
            HVSendCommandHandler::lsParam(path);
            m_lsFlag = false;
            continue;
        }
        // A camera name is only ever a file name in the folder listed.
        if (!m_lsFlag || !HVFileManagerObject::isListableFileName(name) || listed.contains(folder + name))
            continue;
        listed.insert(folder + name);
        Photo photo;
        photo.setName(name);
        photo.setPath(folder + name);
        // "<size> bytes|<yyyy-MM-dd HH:mm:ss>": the time, whose first ten
        // characters are the day, follows the bar.
        photo.setTime(value.section(QLatin1Char('|'), 1));
        m_files << photo;
        read << photo;
    }

    if (m_lsFlag) {
        ++m_countTemp;
        for (const Photo &photo : std::as_const(read)) {
            if (isVideoName(photo.name()))
                m_videoArray << photo;
            if (isPhotoName(photo.name()))
                m_photoArray << photo;
        }
    }
    if (m_countTemp == m_validateUseCount) {
        m_timePhotoArray << gatherByDay(m_photoArray);
        m_photoDictionary.insert(QStringLiteral("items"), m_timePhotoArray);
    }
}

QVariantList PNFileMainViewController::gatherByDay(const QList<Photo> &photos)
{
    QVariantList days;
    QList<Photo> remaining = photos;
    for (qsizetype i = 0; i < remaining.size(); ++i) {
        const QString day = remaining.at(i).day();
        QVariantList records{QVariant::fromValue(remaining.at(i))};
        for (qsizetype j = i + 1; j < remaining.size();) {
            if (remaining.at(j).day() == day) {
                records << QVariant::fromValue(remaining.at(j));
                remaining.removeAt(j);
            } else {
                ++j;
            }
        }
        days << QVariantMap{{QStringLiteral("photoKey"), records}};
    }
    return days;
}
