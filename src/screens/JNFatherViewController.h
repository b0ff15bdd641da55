#pragma once

#include "ViewController.h"

#include <QImage>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

// The base of every community screen: the bar look, one full-screen scroll view
// for the content, the paged list's footer and items, and the square's footer
// camera button that leads to the camera side.
class JNFatherViewController : public ViewController
{
    Q_OBJECT
public:
    explicit JNFatherViewController(QWidget *parent = nullptr);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // Adds the bottom shade and the camera button to the scroll view.
    void setupFootView();
    void checkupEquipment(QPushButton *button);
    QVariantMap checkWifiSID() const;
    QVariantMap fetchSSIDInfo() const;
    // Whether a network dictionary is a camera's network.
    static bool isCameraNetwork(const QVariantMap &network);
    static QImage createImageWithColor(const QColor &color);

    QScrollArea *scrolleView() const { return m_scrolleView; }
    void setScrolleView(QScrollArea *view) { m_scrolleView = view; }
    // The content widget inside the scroll view, where subclasses add views.
    QWidget *contentView() const;
    QWidget *footer() const { return m_footer; }
    void setFooter(QWidget *footer) { m_footer = footer; }
    QVariantList &allDataArrayForRefresh() { return m_allData; }
    void setAllDataArrayForRefresh(const QVariantList &items) { m_allData = items; }

    QPushButton *cameraButton() const { return m_cameraButton; }

    static constexpr int kButtonPauseMs = 500;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QPointer<QScrollArea> m_scrolleView;
    QPointer<QWidget> m_footer;
    QVariantList m_allData;
    QPointer<QPushButton> m_cameraButton;
    QPointer<QLabel> m_shade;
};
