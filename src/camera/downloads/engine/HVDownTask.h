#pragma once

#include <QObject>
#include <QString>

// One download: a camera file or an online video. Shared by pointer between the
// download manager's lists and the screens; the manager owns it (QObject parent).
// Status codes: 0 downloading, 1 in the album, 2 waiting, 4 stopped, 5 failed,
// 6 downloaded and being saved to the album.
class HVDownTask : public QObject
{
    Q_OBJECT
public:
    enum Status : qint64 {
        Downloading = 0,
        InAlbum = 1,
        Waiting = 2,
        Stopped = 4,
        Failed = 5,
        Downloaded = 6,
    };

    // A camera-file task; queued on the shared manager at once. None (nullptr,
    // nothing queued) for a name that names no file of its own in the download
    // folder ("..", "", a folder that cannot be made).
    static HVDownTask *initWithNamePathStatusFileSize(const QString &name, const QString &path, qint64 status,
                                                      qint64 fileSize);
    // An online-video task; queued on the shared manager at once. Refused as
    // a camera-file task is.
    static HVDownTask *initWithSquareNamePathStatusImgUrl(const QString &name, const QString &path, qint64 status,
                                                          const QString &imgUrl);
    // A firmware task; not queued.
    static HVDownTask *initWithLoadingFireWareNamePath(const QString &name, const QString &path);

    explicit HVDownTask(QObject *parent = nullptr);

    void start();  // back to the end of the waiting list
    void cancel(); // off the waiting list; a running transfer is paused
    // A tap on the task's row: a running or waiting task stops, a stopped or
    // failed one waits again; a finished one stays as it is.
    void toggleByTap();

    static QString formatByteCount(qint64 bytes);

    // The local file name for a download: a safe form of the name tagged with a
    // hash of the whole camera path, so two camera files never share a local
    // file. Empty (refused) for an empty name, "." or "..".
    static QString localFileNameFor(const QString &name, const QString &path);
    // The name the file takes in the album: the camera's own name in the same
    // safe form, without the tag (the album adds its own only where two files
    // would take the same name). Empty when the name gives none.
    static QString albumFileNameFor(const QString &name);
    // The download's file inside the download folder, or empty when the name
    // gives none (the folder itself, or anywhere else, is never one).
    static QString downloadSavePathFor(const QString &name, const QString &path);

    QString url() const { return m_url; }
    void setUrl(const QString &v) { m_url = v; }
    double progress() const { return m_progress; }
    void setProgress(double v) { m_progress = v; }
    QString error() const { return m_error; }
    void setError(const QString &v) { m_error = v; }
    qint64 loadedBytes() const { return m_loadedBytes; }
    void setLoadedBytes(qint64 v) { m_loadedBytes = v; }
    qint64 totalSize() const { return m_totalSize; }
    void setTotalSize(qint64 v) { m_totalSize = v; }
    QString bytesProgress() const { return m_bytesProgress; }
    void setBytesProgress(const QString &v) { m_bytesProgress = v; }
    QString speed() const { return m_speed; }
    void setSpeed(const QString &v) { m_speed = v; }
    qint64 total() const { return m_total; }
    void setTotal(qint64 v) { m_total = v; }
    // A time point on the application's clock (Clock::nowMs).
    qint64 date() const { return m_date; }
    void setDate(qint64 v) { m_date = v; }
    QString name() const { return m_name; }
    void setName(const QString &v) { m_name = v; }
    QString path() const { return m_path; }
    void setPath(const QString &v) { m_path = v; }
    QString pathMain() const { return m_pathMain; }
    void setPathMain(const QString &v) { m_pathMain = v; }
    QString savePath() const { return m_savePath; }
    void setSavePath(const QString &v) { m_savePath = v; }
    qint64 status() const { return m_status; }
    void setStatus(qint64 v) { m_status = v; }
    QString imgUrl() const { return m_imgUrl; }
    void setImgUrl(const QString &v) { m_imgUrl = v; }

private:
    // The file for a download of name inside one of the app's folders, or empty
    // when the name gives none of its own there.
    static QString savePathIn(const QString &folder, const QString &name, const QString &path);
    // A task for the camera path, owned by the shared manager, saving to savePath.
    static HVDownTask *taskFor(const QString &name, const QString &path, const QString &savePath);

    QString m_url;
    double m_progress = 0;
    QString m_error;
    qint64 m_loadedBytes = 0;
    qint64 m_totalSize = 0;
    QString m_bytesProgress;
    QString m_speed;
    qint64 m_total = 0;
    qint64 m_date = 0;
    QString m_name;
    QString m_path;
    QString m_pathMain;
    QString m_savePath;
    qint64 m_status = 0;
    QString m_imgUrl;
};
