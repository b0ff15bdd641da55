#pragma once

#include "OlderCameraButton.h"

#include <QLabel>
#include <QString>

// A thumbnail button (100 x 100 content) with a video mark holding a time
// label, a white selection overlay and a selection tick. The overlay and the
// tick start fully transparent; the owner shows them and sets the mark's
// picture and the fields it keeps here.
class KDImageButton : public OlderCameraButton
{
    Q_OBJECT
public:
    explicit KDImageButton(const QRect &frame = QRect(0, 0, 100, 100), QWidget *parent = nullptr);

    int row() const { return m_row; }
    void setRow(int row) { m_row = row; }
    int column() const { return m_column; }
    void setColumn(int column) { m_column = column; }
    QString url() const { return m_url; }
    void setUrl(const QString &url) { m_url = url; }

    QLabel *imgViewVideo() const { return m_imgViewVideo; }
    QLabel *labelTime() const { return m_labelTime; }
    QWidget *viewSelect() const { return m_viewSelect; }
    QLabel *imgViewSelect() const { return m_imgViewSelect; }

private:
    int m_row = 0;
    int m_column = 0;
    QString m_url;
    QLabel *m_imgViewVideo = nullptr;
    QLabel *m_labelTime = nullptr;
    QWidget *m_viewSelect = nullptr;
    QLabel *m_imgViewSelect = nullptr;
};
