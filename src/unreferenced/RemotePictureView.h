#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

// A picture from the web shown over a placeholder until it arrives (and for
// good when it never does). Fill scales it to cover the view and cuts the rest;
// Stretch scales it to the view's size as a button background does.
class RemotePictureView : public QWidget
{
    Q_OBJECT
public:
    enum Mode { Fill, Stretch };

    explicit RemotePictureView(QWidget *parent = nullptr, Mode mode = Fill);

    void load(const QString &address, const QPixmap &placeholder);
    QString address() const { return m_address; }
    bool hasPicture() const { return m_loaded; }
    // Whether the picture is still on its way.
    bool isLoading() const { return m_loading; }
    QPixmap picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Mode m_mode;
    QString m_address;
    QPixmap m_picture;
    bool m_loaded = false;
    bool m_loading = false;
};
