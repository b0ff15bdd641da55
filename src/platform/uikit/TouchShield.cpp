/*
 * Lays a transparent child widget over a screen to swallow mouse events, and takes it away after a
 * delay. The object name ties the two functions together: cover creates a shield under that name
 * and isCovered searches for it.
 */
#include "TouchShield.h"

#include "Clock.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

namespace {
const char *const kName = "touchShield";

class Shield : public QWidget
{
public:
    explicit Shield(QWidget *screen) : QWidget(screen)
    {
        setObjectName(QString::fromLatin1(kName));
        setAttribute(Qt::WA_NoSystemBackground);
        setGeometry(screen->rect());
        screen->installEventFilter(this);
    }

protected:
    // Keeps the shield as large as the screen when the screen is resized. The event is only
    // observed and still reaches the screen.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parent() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return QWidget::eventFilter(watched, event);
    }
    // Taken and dropped.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override { event->accept(); }
    void mouseDoubleClickEvent(QMouseEvent *event) override { event->accept(); }
    void mouseMoveEvent(QMouseEvent *event) override { event->accept(); }
};
} // namespace

namespace TouchShield {

void cover(QWidget *screen, int ms)
{
    if (!screen)
        return;
    auto *shield = new Shield(screen);
    shield->show();
    shield->raise();
    // The pointer turns null if the shield is destroyed with its screen before the time is up.
    QPointer<QWidget> guard(shield);
    Clock::singleShot(ms, shield, [guard] {
        if (guard) {
            guard->hide(); // at once: touches reach the screen from now on
            guard->deleteLater();
        }
    });
}

bool isCovered(const QWidget *screen)
{
    if (!screen)
        return false;
    // Repeated calls to cover stack separate shields, so the screen stays covered until the last
    // one hides. A shield on a hidden screen doesn't count, since isVisible also depends on the
    // parents.
    for (QWidget *shield : screen->findChildren<QWidget *>(QString::fromLatin1(kName), Qt::FindDirectChildrenOnly))
        if (shield->isVisible())
            return true;
    return false;
}

} // namespace TouchShield
