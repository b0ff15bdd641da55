#pragma once

#include <QWidget>

class NavigationController;

// The application's one top-level window, portrait 375 x 667 points.
class Window : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 375;
    static constexpr int kHeight = 667;

    explicit Window(QWidget *parent = nullptr);
    static Window *keyWindow();

    void setRootViewController(NavigationController *root);
    NavigationController *rootViewController() const { return m_root; }
    // Landscape is allowed only while the top screen says so.
    void setLandscape(bool landscape);

private:
    void composeThroughOpenGL();

    NavigationController *m_root = nullptr;
};
