/*
 * Draws one row of the settings list and can be reused for another setting. setSetting first
 * resets what the previous row left, then picks accessory, switch, colour and selection style by
 * the setting's type, and at last has layoutSubviews share out the width. Input leaves on two
 * paths: the switch reports to the delegate, a tap on the rest of the row emits tapped. The cell
 * never writes to the setting it shows.
 */
#include "HVSettingTableViewCell.h"

#include "CustomColors.h"
#include "HVManagerCenter.h"
#include "HVSettingUtil.h"
#include "MainScreen.h"
#include "SettingSwitch.h"
#include "SettingsArt.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int kMargin = 15;
constexpr int kTitlePixelSize = 17;
constexpr int kTitleMinPixelSize = 10;

QString storeText(const char *name)
{
    return HVManagerCenter::getValueWithPrama(QLatin1String(name)).toString();
}

} // namespace

// The style argument is ignored; the layout depends on the setting alone.
HVSettingTableViewCell::HVSettingTableViewCell(CellStyle, const QString &reuseIdentifier, QWidget *parent)
    : QWidget(parent), m_reuseIdentifier(reuseIdentifier)
{
    setObjectName(QStringLiteral("settingCell"));
    // Qt no longer clears the background for this widget, so paintEvent has to fill the whole
    // rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent, true);

    m_textLabel = new QLabel(this);
    m_textLabel->setObjectName(QStringLiteral("textLabel"));
    m_textLabel->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_detailTextLabel = new QLabel(this);
    m_detailTextLabel->setObjectName(QStringLiteral("detailTextLabel"));
    m_detailTextLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_detailTextLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_detailTextLabel->setWordWrap(true);
    QFont detailFont = m_detailTextLabel->font();
    detailFont.setPixelSize(12);
    m_detailTextLabel->setFont(detailFont);
    m_detailTextLabel->setStyleSheet(QStringLiteral("color: rgb(142, 142, 147); background: transparent;"));

    m_disclosure = new QLabel(this);
    m_disclosure->setObjectName(QStringLiteral("disclosureIndicator"));
    m_disclosure->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_disclosure->setPixmap(SettingsArt::image(QStringLiteral("disclosure")));
    m_disclosure->hide();

    // The phone's switch keeps its own size at the given origin.
    m_switchButton = new SettingSwitch(this);
    m_switchButton->setObjectName(QStringLiteral("switchButton"));
    m_switchButton->setProperty("tag", kSwitchTag);
    // Placed from the screen's width, not the cell's: at 320 it starts at x = 260. layoutSubviews
    // does not move it but keeps the texts to its left.
    m_switchButton->setGeometry(MainScreen::width() - 60, 10, 51, 31);
    // clicked follows a press by the user, whereas toggled would also follow a state set by code.
    connect(m_switchButton, &QAbstractButton::clicked, this, [this] { switchAction(); });
    m_switchButton->hide();
}

HVSettingTableViewCell::~HVSettingTableViewCell() = default;

void HVSettingTableViewCell::setSetting(const HVSetting::Ptr &setting)
{
    m_setting = setting;
    // A null setting leaves an empty row without switch or accessory.
    if (!setting) {
        m_textLabel->clear();
        m_detailTextLabel->clear();
        m_switchButton->hide();
        setAccessoryType(AccessoryNone);
        setAccessoryView(nullptr);
        return;
    }
    m_textLabel->setText(setting->name);
    m_detailTextLabel->setText(HVSettingUtil::changeSettingValue(setting->value));

    // Reset whatever an earlier row left behind, a badge included.
    m_switchButton->hide();
    // Needed on reuse, because the find-camera and factory-reset rows hide this label.
    m_detailTextLabel->show();
    setSelectionStyle(SelectionStyleGray);
    setAccessoryType(AccessoryNone);
    setAccessoryView(nullptr);

    QColor titleColor = Qt::black;
    switch (setting->type) {
    case HVSetting::SectionTitle:
        titleColor = CustomColors::customGrayColor();
        setSelectionStyle(SelectionStyleNone);
        break;
    case HVSetting::Choice:
    case HVSetting::SubScreen:
    case HVSetting::CameraClock:
        setAccessoryType(AccessoryDisclosureIndicator);
        break;
    case HVSetting::Switch: {
        setSelectionStyle(SelectionStyleNone);
        // The switch shows the value instead; layoutSubviews gives an empty text no width.
        m_detailTextLabel->setText(QString());
        // For this one parameter "tv" counts as on, just like "on". With any other parameter the
        // value "tv" shows the switch as off.
        const bool av = setting->param == QLatin1String("video_output_dev_type");
        m_switchButton->setOn(setting->value == QLatin1String("on") || (av && setting->value == QLatin1String("tv")));
        m_switchButton->show();
        // Only the title's colour changes here; the switch stays visible and keeps reporting
        // clicks.
        if (storeText("support_auto_low_light") == QLatin1String("off") &&
            setting->param == QLatin1String("auto_low_light"))
            titleColor = Qt::gray;
        break;
    }
    case HVSetting::Information:
        break;
    case HVSetting::FirmwareVersion:
        setAccessoryType(AccessoryDisclosureIndicator);
        setSelectionStyle(SelectionStyleNone);
        break;
    case HVSetting::FindCamera:
    case HVSetting::FactoryReset:
        setAccessoryType(AccessoryDisclosureIndicator);
        m_detailTextLabel->hide();
        break;
    default:
        break;
    }
    m_textLabel->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(titleColor.name()));
    // Comes after texts and visibility are settled, since the widths are derived from them.
    layoutSubviews();
    update();
}

int HVSettingTableViewCell::heightForCellWithSetting(const HVSetting::Ptr &setting)
{
    // The range check relies on the order of the enum: a type added between Choice and FindCamera
    // gets the height 50 as well. A null setting counts as -1 and gets 60.
    const int type = setting ? setting->type : -1;
    return type >= HVSetting::Choice && type <= HVSetting::FindCamera ? 50 : 60;
}

void HVSettingTableViewCell::switchAction()
{
    // The setting still holds the old value at this point; the new state is found only in the
    // switch.
    if (HVSettingTableViewCellDelegate *d = m_delegate.get())
        d->settingTableViewCellSetting(this, m_setting);
}

void HVSettingTableViewCell::setAccessoryType(AccessoryType type)
{
    m_accessoryType = type;
    // An accessory view takes the arrow's place, so the arrow shows only without one.
    m_disclosure->setVisible(type == AccessoryDisclosureIndicator && !m_accessoryView);
    layoutSubviews();
}

void HVSettingTableViewCell::setAccessoryView(QWidget *view)
{
    // Without this return, passing the current view again would delete it and then use it.
    if (m_accessoryView == view)
        return;
    // The cell owns its accessory view: the old one is deleted here, the new one becomes a child.
    delete m_accessoryView.data();
    m_accessoryView = view;
    if (view) {
        view->setParent(this);
        view->setAttribute(Qt::WA_TransparentForMouseEvents);
        view->show();
    }
    m_disclosure->setVisible(m_accessoryType == AccessoryDisclosureIndicator && !view);
    layoutSubviews();
}

void HVSettingTableViewCell::showFirmwareBadge()
{
    // A badge that is already there is kept, so repeated calls are harmless. The next setSetting
    // removes it, and the caller then has to ask for it again.
    if (!m_setting || m_setting->type != HVSetting::FirmwareVersion || m_accessoryView)
        return;
    auto *badge = new QLabel();
    badge->setObjectName(QStringLiteral("newFirmwareBadge"));
    badge->setPixmap(SettingsArt::image(QStringLiteral("pxw_new")));
    badge->setProperty("imageName", QStringLiteral("pxw_new"));
    setAccessoryView(badge);
    // Firmware rows do not highlight on a press by default; with the badge they do.
    setSelectionStyle(SelectionStyleDefault);
}

void HVSettingTableViewCell::layoutSubviews()
{
    const int w = width();
    const int h = height();
    // right is the edge still free for text and moves left with each part placed. In a cell 320
    // wide it starts at 305; a switch at x = 260 pulls it to 252.
    int right = w - kMargin;
    if (m_accessoryView) {
        const QSize size = m_accessoryView->sizeHint();
        m_accessoryView->setGeometry(right - size.width(), (h - size.height()) / 2, size.width(), size.height());
        right -= size.width() + 8;
    } else if (m_disclosure->isVisibleTo(this)) {
        // isVisibleTo ignores whether the cell itself is on screen yet, so the layout also works
        // before it is first shown.
        const QSize size = m_disclosure->pixmap().size();
        m_disclosure->setGeometry(right - size.width(), (h - size.height()) / 2, size.width(), size.height());
        right -= size.width() + 10;
    }
    if (m_switchButton->isVisibleTo(this))
        right = qMin(right, m_switchButton->x() - 8);

    int titleRight = right;
    if (m_detailTextLabel->isVisibleTo(this) && !m_detailTextLabel->text().isEmpty()) {
        // The value gets its text width plus 2, at most 9/20 of the width inside the margins. At
        // 320 that is 290 * 9 / 20 = 130; longer text wraps. With right at 305 the title then ends
        // at 305 - 130 - 8 = 167.
        const int valueWidth = qMin(m_detailTextLabel->fontMetrics().horizontalAdvance(m_detailTextLabel->text()) + 2,
                                    (w - 2 * kMargin) * 9 / 20);
        m_detailTextLabel->setGeometry(right - valueWidth, 4, valueWidth, h - 8);
        titleRight = right - valueWidth - 8;
    }
    const int titleWidth = qMax(0, titleRight - kMargin);
    m_textLabel->setGeometry(kMargin, 0, titleWidth, h);

    // The title shrinks its font until it fits its width.
    QFont font = m_textLabel->font();
    // Starts from the full size each time, so a reused row with a shorter title grows back. At 10
    // pixels the loop stops even if the title is still too wide.
    int pixels = kTitlePixelSize;
    font.setPixelSize(pixels);
    while (pixels > kTitleMinPixelSize && QFontMetrics(font).horizontalAdvance(m_textLabel->text()) > titleWidth) {
        --pixels;
        font.setPixelSize(pixels);
    }
    m_textLabel->setFont(font);
}

void HVSettingTableViewCell::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Selection style None suppresses only the highlight; the release still emits tapped.
    m_highlighted = m_selectionStyle != SelectionStyleNone;
    update();
}

void HVSettingTableViewCell::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_highlighted = false;
    update();
    // Letting go outside the row cancels the tap. The signal comes last, after the highlight is
    // reset.
    if (rect().contains(event->position().toPoint()))
        Q_EMIT tapped(this);
}

void HVSettingTableViewCell::resizeEvent(QResizeEvent *)
{
    layoutSubviews();
}

void HVSettingTableViewCell::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_highlighted ? QColor(217, 217, 217) : QColor(Qt::white));
    p.setPen(CustomColors::cellSeparatorColor());
    // The separator starts at the title's left edge and runs to the right border, on the last
    // pixel row.
    p.drawLine(kMargin, height() - 1, width(), height() - 1);
}
