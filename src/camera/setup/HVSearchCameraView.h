#pragma once

#include "WeakDelegate.h"

#include <QWidget>

class HVSearchCameraView;
class QLabel;
class QPushButton;
class SettingsImageButton;

class HVSearchCameraViewDelegate
{
public:
    virtual ~HVSearchCameraViewDelegate() = default;
    // The ring button was pressed; the delegate sets the button's pictures.
    virtual void searchCameraViewClickedButton(HVSearchCameraView *view, SettingsImageButton *button) = 0;
    // The overlay is closing.
    virtual void stopSearchCameraWithView(HVSearchCameraView *view) = 0;
};

// The overlay with which the user makes the camera ring: a dimmed area that
// closes it and a white panel with the ring button. It keeps no state; the
// settings list does the camera work and sets the button's pictures.
class HVSearchCameraView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kPanelHeight = 200;

    explicit HVSearchCameraView(const QRect &frame, QWidget *parent = nullptr);
    explicit HVSearchCameraView(QWidget *parent = nullptr);

    void setDelegate(HVSearchCameraViewDelegate *delegate) { m_delegate.set(delegate); }
    // The find-camera row's index in the settings list.
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    void actionSearch(SettingsImageButton *button);
    void miss();

    QPushButton *dimControl() const { return m_dim; }
    QWidget *panel() const { return m_panel; }
    SettingsImageButton *ringButton() const { return m_ring; }
    QLabel *label() const { return m_label; }

private:
    void initView();

    WeakDelegate<HVSearchCameraViewDelegate> m_delegate;
    int m_tag = 0;
    QPushButton *m_dim = nullptr;
    QWidget *m_panel = nullptr;
    SettingsImageButton *m_ring = nullptr;
    QLabel *m_label = nullptr;
};
