#pragma once

#include "HVFinishedTableViewCellDelegate.h"
#include "WeakDelegate.h"

#include <QLabel>
#include <QString>
#include <QWidget>

class HVThumbImageView;
class OlderCameraButton;
class QPushButton;
class QXProgressView;

// A download row (80 high): thumbnail, name, two-colour progress bar, size and
// speed texts and an edit button. It shows placeholders until its owner fills it.
class HVFinishedTableViewCell : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 80;

    explicit HVFinishedTableViewCell(const QString &reuseIdentifier = QString(), QWidget *parent = nullptr);

    QString reuseIdentifier() const { return m_reuseIdentifier; }
    HVFinishedTableViewCellDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(HVFinishedTableViewCellDelegate *delegate) { m_delegate.set(delegate); }

    HVThumbImageView *imgView() const { return m_imgView; }
    QLabel *labelName() const { return m_labelName; }
    QXProgressView *progress() const { return m_progress; }
    QLabel *labelDownloadNum() const { return m_labelDownloadNum; }
    QLabel *labelSpeed() const { return m_labelSpeed; }
    OlderCameraButton *buttonDown() const { return m_buttonDown; }
    QWidget *separator() const { return m_separator; }
    // The filled fraction last given to the progress bar.
    double progressValue() const { return m_progressValue; }

    void downClick(QPushButton *button);

private:
    void againInit();

    QString m_reuseIdentifier;
    WeakDelegate<HVFinishedTableViewCellDelegate> m_delegate;
    HVThumbImageView *m_imgView = nullptr;
    QLabel *m_labelName = nullptr;
    QXProgressView *m_progress = nullptr;
    QLabel *m_labelDownloadNum = nullptr;
    QLabel *m_labelSpeed = nullptr;
    OlderCameraButton *m_buttonDown = nullptr;
    QWidget *m_separator = nullptr;
    double m_progressValue = 0;
};
