#pragma once

#include <QObject>
#include <functional>

// The phone's volume keys as buttons: while started, a press of volume up or
// volume down (Qt::Key_VolumeUp / Qt::Key_VolumeDown, anywhere in the
// application) calls its handler and the key goes no further, so the volume
// does not change. Held keys repeat nothing.
class VolumeButtonCapture : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void()>;

    explicit VolumeButtonCapture(QObject *parent = nullptr);
    ~VolumeButtonCapture() override;

    void setUpBlock(Handler handler) { m_up = std::move(handler); }
    void setDownBlock(Handler handler) { m_down = std::move(handler); }
    void startStealingVolumeButtonEvents();
    void stopStealingVolumeButtonEvents();
    bool isStealing() const { return m_stealing; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Handler m_up;
    Handler m_down;
    bool m_stealing = false;
};
