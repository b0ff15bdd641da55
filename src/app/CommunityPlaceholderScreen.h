#pragma once

#include "JNFatherViewController.h"

// A community screen that is not built yet: its class name on a black page,
// under its title (or the class name when it has none).
class CommunityPlaceholderScreen : public JNFatherViewController
{
    Q_OBJECT
public:
    CommunityPlaceholderScreen(const QString &className, const QString &title, QWidget *parent = nullptr);

    QString className() const { return m_className; }
    void viewDidLoad() override;

private:
    QString m_className;
};
