#pragma once

#include "HVResultObject.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRect>
#include <QString>
#include <QWidget>

#include "HVDownTask.h"
class HVThumbImageView;
class QXProgressView;

// One row of a download list (80 high): thumbnail, name, two-colour bar, byte
// text, speed and a status image. The lists hand the task in again after every
// progress, outcome or tap; the row never observes the task itself. It finds
// its own thumbnail: the keyed cache first, else a request to the thumbnail
// queue whose result the list hands back through setRObject.
class HVFileDownTableViewCell : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 80;
    static constexpr QRect kByteTextFrame{100, 50, 150, 15};

    explicit HVFileDownTableViewCell(const QString &reuseIdentifier = QString(), QWidget *parent = nullptr);

    QString reuseIdentifier() const { return m_reuseIdentifier; }

    void setTask(HVDownTask *task);
    // The camera's picture for the row's task: decoded, cached and shown.
    void setRObject(const HVResultObject &result);
    void downClick() {}

    HVThumbImageView *thumbImgView() const { return m_thumbImgView; }
    QLabel *labelName() const { return m_labelName; }
    QXProgressView *progress() const { return m_progress; }
    QLabel *labelDownloadNum() const { return m_labelDownloadNum; }
    QPushButton *buttonDown() const { return m_buttonDown; }
    QLabel *labelSpeed() const { return m_labelSpeed; }
    HVDownTask *task() const { return m_task.data(); }
    const HVResultObject &rObject() const { return m_rObject; }
    // The status image now on the button ("" for none); kept for the lists' tests.
    QString statusImageName() const { return m_statusImage; }

    // The thumbnail request type for a camera path: "idr" for a video key frame.
    static QString thumbTypeForPath(const QString &path);

private:
    void againInit();
    void setStatusImage(const QString &name);
    // Lays the byte text out as a failure's message (two lines) or as the byte count.
    void showMessage(bool message);
    void showThumbnail(const QPixmap &picture);

    QString m_reuseIdentifier;
    HVThumbImageView *m_thumbImgView = nullptr;
    QLabel *m_labelName = nullptr;
    QXProgressView *m_progress = nullptr;
    QLabel *m_labelDownloadNum = nullptr;
    QPushButton *m_buttonDown = nullptr;
    QLabel *m_labelSpeed = nullptr;
    QPointer<HVDownTask> m_task;
    HVResultObject m_rObject;
    QString m_statusImage;
};
