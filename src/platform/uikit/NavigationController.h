#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;
class ViewController;

// The bar on top of the stack: title, back button, an optional right button.
class NavigationBar : public QWidget
{
    Q_OBJECT
public:
    explicit NavigationBar(QWidget *parent = nullptr);
    void setTitle(const QString &title);
    QString title() const;
    void setBackVisible(bool visible);
    void setBarColor(const QColor &color, const QColor &tint);
    QColor barColor() const { return m_color; }
    QPushButton *backButton() const { return m_back; }
    // Shows a screen's title view (in place of the title text), right button
    // and left button (in place of the back chevron); the previous ones go
    // back, hidden, to their screen.
    void setItems(ViewController *owner, QWidget *titleView, QWidget *rightItem, QWidget *leftItem = nullptr);
    QWidget *titleView() const { return m_titleView; }
    QWidget *rightItem() const { return m_rightItem; }
    QWidget *leftItem() const { return m_leftItem; }

Q_SIGNALS:
    void backClicked();
    void barColorChanged(const QColor &color);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void returnItems();
    void showTitle();

    QString m_fullTitle;
    QLabel *m_title;
    QPushButton *m_back;
    bool m_backWanted = true;
    QWidget *m_leftArea;
    QWidget *m_titleArea;
    QWidget *m_rightArea;
    QPointer<ViewController> m_itemsOwner;
    QPointer<QWidget> m_titleView;
    QPointer<QWidget> m_rightItem;
    QPointer<QWidget> m_leftItem;
    // The colours the bar wears (screens set them again as they appear).
    QColor m_color;
    QColor m_tint;
};

// A stack of screens over a QStackedWidget. The disappearing screen gets its
// will/did-disappear hooks before the appearing one gets will/did-appear.
// Popped screens are deleted later, never inside the caller's stack frame.
//
// Over the navigation bar lies the phone's status bar, 20 points in the
// bar's colour, and both go when the bar is hidden: a screen under the bar
// gets the height the phone gives it (its height less 64 points), so what
// it lays at its bottom reaches the window's bottom.
class NavigationController : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kStatusBarHeight = 20;

    explicit NavigationController(ViewController *root = nullptr, QWidget *parent = nullptr);
    ~NavigationController() override;

    void pushViewController(ViewController *controller, bool animated = true);
    ViewController *popViewControllerAnimated(bool animated = true);
    QList<ViewController *> popToViewControllerAnimated(ViewController *controller, bool animated = true);
    QList<ViewController *> popToIndexAnimated(int index, bool animated = true);
    QList<ViewController *> popToRootViewControllerAnimated(bool animated = true);
    void setViewControllers(const QList<ViewController *> &controllers, bool animated = false);

    QList<ViewController *> viewControllers() const;
    ViewController *topViewController() const;
    int count() const { return int(m_stack.size()); }

    NavigationBar *navigationBar() const { return m_bar; }
    QWidget *statusBar() const { return m_statusBar; }
    bool isNavigationBarHidden() const { return m_barHidden; }
    void setNavigationBarHiddenAnimated(bool hidden, bool animated = false);

    // Hooks for subclasses (rotation rule, bar style).
    virtual void didShowViewController(ViewController *controller) {}
    // The orientations the interface may take now, as a mask of
    // 1 << orientation (DeviceOrientation's values): portrait only here.
    virtual int supportedInterfaceOrientations() const { return 1 << 1; }

Q_SIGNALS:
    void stackChanged();

private:
    void transition(ViewController *from, ViewController *to, const QList<ViewController *> &removed, bool animated);
    void adopt(ViewController *controller);

    QWidget *m_statusBar;
    NavigationBar *m_bar;
    QStackedWidget *m_stackWidget;
    QList<QPointer<ViewController>> m_stack;
    bool m_barHidden = false;
};

// The status bar of the phone, as a flag the screens set and read.
namespace StatusBar {
bool isHidden();
void setHidden(bool hidden, bool animated = false);
bool isLightContent();
void setLightContent(bool light);
} // namespace StatusBar
