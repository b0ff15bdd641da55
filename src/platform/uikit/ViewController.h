#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class NavigationController;

// A screen. The navigation stack calls the life-cycle hooks in the phone
// platform's order; viewDidLoad runs once, before the first viewWillAppear.
class ViewController : public QWidget
{
    Q_OBJECT
public:
    explicit ViewController(QWidget *parent = nullptr);
    ~ViewController() override;

    NavigationController *navigationController() const { return m_navigationController; }

    QString title() const { return m_title; }
    void setTitle(const QString &title);

    bool isViewLoaded() const { return m_loaded; }
    // Loads the view (calls viewDidLoad) when that has not happened yet.
    void loadViewIfNeeded();
    // True between viewDidAppear and viewWillDisappear.
    bool isOnScreen() const { return m_onScreen; }

    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) {}
    virtual void viewDidAppear(bool animated) {}
    virtual void viewWillDisappear(bool animated) {}
    virtual void viewDidDisappear(bool animated) {}

    // The bar's back button while this screen is on top: pops it. A screen with
    // its own back action (a custom left bar button) replaces this.
    virtual void navigationBackPressed();

    // The interface is about to turn to toOrientation (DeviceOrientation's
    // values); sent to the top screen before the window turns.
    virtual void willRotateToInterfaceOrientation(int toOrientation, double duration) {}

    // What the bar shows for this screen while it is on top: a view in place of
    // the title, a button at the right and one at the left. Both belong to the screen; the bar
    // borrows them while the screen is on top.
    QWidget *navigationTitleView() const { return m_titleView; }
    void setNavigationTitleView(QWidget *view);
    QWidget *rightBarButtonItem() const { return m_rightItem; }
    void setRightBarButtonItem(QWidget *item);
    // A button of the screen's own in place of the bar's back chevron; it
    // brings its own action.
    QWidget *leftBarButtonItem() const { return m_leftItem; }
    void setLeftBarButtonItem(QWidget *item);

Q_SIGNALS:
    void titleChanged(const QString &title);
    void navigationItemsChanged();

private:
    friend class NavigationController;
    NavigationController *m_navigationController = nullptr;
    QString m_title;
    bool m_loaded = false;
    bool m_onScreen = false;
    QPointer<QWidget> m_titleView;
    QPointer<QWidget> m_rightItem;
    QPointer<QWidget> m_leftItem;
};
