#pragma once

#include "HVSetting.h"
#include "WeakDelegate.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class HVSettingTableViewCell;
class SettingSwitch;

class HVSettingTableViewCellDelegate
{
public:
    virtual ~HVSettingTableViewCellDelegate() = default;
    // The row's switch was flipped; the row's value is not changed yet.
    virtual void settingTableViewCellSetting(HVSettingTableViewCell *cell, const HVSetting::Ptr &setting) = 0;
};

// One row of the camera settings list, drawn by the row's type: a title, a
// value, a disclosure arrow, a switch, and on the firmware row a "new" badge
// when the screen says a newer, verified firmware file for this camera is on
// the phone. A cell may be reused for any row: setSetting resets everything an
// earlier row set, the badge included.
class HVSettingTableViewCell : public QWidget
{
    Q_OBJECT
public:
    enum CellStyle { CellStyleValue1 }; // title left, value right
    enum SelectionStyle { SelectionStyleNone, SelectionStyleGray, SelectionStyleDefault };
    enum AccessoryType { AccessoryNone, AccessoryDisclosureIndicator };
    static constexpr int kSwitchTag = 400;

    HVSettingTableViewCell(CellStyle style, const QString &reuseIdentifier, QWidget *parent = nullptr);
    ~HVSettingTableViewCell() override;

    void setSetting(const HVSetting::Ptr &setting);
    HVSetting::Ptr setting() const { return m_setting; }
    static int heightForCellWithSetting(const HVSetting::Ptr &setting);

    HVSettingTableViewCellDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(HVSettingTableViewCellDelegate *delegate) { m_delegate.set(delegate); }

    QString reuseIdentifier() const { return m_reuseIdentifier; }
    QLabel *textLabel() const { return m_textLabel; }
    QLabel *detailTextLabel() const { return m_detailTextLabel; }
    SettingSwitch *switchButton() const { return m_switchButton; }
    SelectionStyle selectionStyle() const { return m_selectionStyle; }
    AccessoryType accessoryType() const { return m_accessoryType; }
    // The badge, when shown; nullptr otherwise.
    QWidget *accessoryView() const { return m_accessoryView; }
    // Shows the new-firmware badge while the cell shows the firmware row.
    void showFirmwareBadge();

    void switchAction();

Q_SIGNALS:
    // A tap on the row outside its switch.
    void tapped(HVSettingTableViewCell *cell);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setSelectionStyle(SelectionStyle style) { m_selectionStyle = style; }
    void setAccessoryType(AccessoryType type);
    void setAccessoryView(QWidget *view);
    void layoutSubviews();

    QString m_reuseIdentifier;
    HVSetting::Ptr m_setting;
    WeakDelegate<HVSettingTableViewCellDelegate> m_delegate;
    QLabel *m_textLabel = nullptr;
    QLabel *m_detailTextLabel = nullptr;
    QLabel *m_disclosure = nullptr;
    SettingSwitch *m_switchButton = nullptr;
    QPointer<QWidget> m_accessoryView;
    SelectionStyle m_selectionStyle = SelectionStyleGray;
    AccessoryType m_accessoryType = AccessoryNone;
    bool m_highlighted = false;
};
