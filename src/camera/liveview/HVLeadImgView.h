#pragma once

#include "NavigationController.h"
#include "ViewController.h"

#include <QLabel>
#include <QPointer>
#include <QString>

class Window;

// The first-use guide: one full-window picture over the whole application that
// the first touch removes (the touch goes no further). Shared for the life of
// the application; sized to the window when first asked for. The window keeps
// it above whatever screen the stack shows, so a screen that comes on top
// without a touch (a lost camera opens the failure screen) would sit under it
// and lose its first tap to it: the guide goes when another screen comes on top.
class HVLeadImgView : public QLabel
{
    Q_OBJECT
public:
    static HVLeadImgView *shareLeadImgView();

    // Shows the named picture as the window's topmost view (again on top with
    // the new picture when already shown). A name without a picture shows
    // nothing: no invisible layer may take the first touch.
    void addLeadImageViewWithImage(const QString &imageName);
    // The same with a picture the caller drew (another screen's guide).
    void addLeadImageViewWithImage(const QString &imageName, const QPixmap &picture);
    QString imageName() const { return m_imageName; }
    bool isShown() const;

    // Removes the guide when it is the window's topmost view (a capture started
    // from the camera must be visible at once); true when it did.
    static bool removeIfTopmost();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    HVLeadImgView();
    void followStack(Window *window);
    void stackChanged();

    QString m_imageName;
    QPointer<NavigationController> m_stack;
    QPointer<ViewController> m_screen;
};
