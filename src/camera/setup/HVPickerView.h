#pragma once

#include "HVSetting.h"
#include "WeakDelegate.h"

#include <QPointer>
#include <QWidget>

class HVPickerView;
class QLabel;
class QListWidget;
class QPropertyAnimation;
class QPushButton;
class SettingsImageButton;

class HVPickerViewDelegate
{
public:
    virtual ~HVPickerViewDelegate() = default;
    // "Finished" was pressed; the row's value already holds the chosen option.
    virtual void showPickViewSetting(HVPickerView *picker, const HVSetting::Ptr &setting) = 0;
};

// The bottom sheet in which the user picks one option of an option row: it
// slides up over a dimmed background, "Finished" writes the choice into the
// row and reports it, a tap on the dimmed background closes it unchanged.
class HVPickerView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kPanelHeight = 300;
    static constexpr int kSlideMs = 300;

    // Nothing is drawn before showPicker.
    HVPickerView(const QRect &frame, const HVSetting::Ptr &setting, QWidget *parent = nullptr);

    void setIndex(qint64 index) { m_index = index; }
    qint64 index() const { return m_index; }
    void setDelegate(HVPickerViewDelegate *delegate) { m_delegate.set(delegate); }
    HVSetting::Ptr setting() const { return m_setting; }

    // Builds the sheet and slides the panel in; the view must be in a window.
    void showPicker();
    void btnDoneClick();
    void btnCancelClick();

    QListWidget *pickerView() const { return m_pickerView; }
    QWidget *panel() const { return m_panel; }
    QPushButton *finishedButton() const;
    QPushButton *dimControl() const { return m_dim; }
    QLabel *titleLabel() const { return m_titleLabel; }
    // True once the panel has reached its place.
    bool isSettled() const;

private:
    HVSetting::Ptr m_setting;
    WeakDelegate<HVPickerViewDelegate> m_delegate;
    qint64 m_index = 0;
    QPushButton *m_dim = nullptr;
    QWidget *m_panel = nullptr;
    QLabel *m_titleLabel = nullptr;
    QListWidget *m_pickerView = nullptr;
    SettingsImageButton *m_finished = nullptr;
    QPointer<QPropertyAnimation> m_slide;
};
