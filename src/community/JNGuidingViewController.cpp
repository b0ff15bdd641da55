/*
 * Builds a full-screen strip of three pages side by side when the view loads, and ends by popping
 * itself off the navigation stack. viewDidLoad makes the pager first and then calls the setup
 * method once per page, because that method parents the page to the pager's content and returns
 * early without a pager. The page buttons lead to nextPage, which scrolls on by one screen width
 * or hands over to popback, depending on the button's title. The back buttons go to popback
 * directly. The navigation bar hidden on entry is shown again in popback.
 */
#include "JNGuidingViewController.h"

#include "CommunityScrollView.h"
#include "ImageAssets.h"
#include "Localization.h"
#include "MainScreen.h"
#include "NavigationController.h"
#include "PlatformColors.h"
#include "SquareArt.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {
// A button drawn from a normal and a pressed background picture, its title on top.
class PictureButton : public QPushButton
{
public:
    PictureButton(const QPixmap &normal, const QPixmap &pressed, QWidget *parent)
        : QPushButton(parent), m_normal(normal), m_pressed(pressed)
    {
        setFlat(true);
        setFocusPolicy(Qt::NoFocus);
    }
    void setTitleColors(const QColor &normal, const QColor &pressed)
    {
        m_normalColor = normal;
        m_pressedColor = pressed;
    }
    void setPictureAlignment(Qt::Alignment alignment) { m_alignment = alignment; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The base class's painting is not called, so the style adds no frame or title of its own;
        // what shows is drawn here.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The pressed picture needs both a button held down and a picture that loaded. Otherwise
        // the normal one is drawn, and if that is null too, just the title remains.
        const QPixmap &picture = isDown() && !m_pressed.isNull() ? m_pressed : m_normal;
        if (!picture.isNull()) {
            // Left alignment keeps the picture's own size, 8 in from the edge and centred
            // vertically: a picture 20 high in a button 44 high starts at y = 12. Without the left
            // flag the picture is stretched over the whole button, whatever its proportions.
            if (m_alignment & Qt::AlignLeft) {
                p.drawPixmap(QPoint(8, (height() - picture.height()) / 2), picture);
            } else {
                p.drawPixmap(rect(), picture);
            }
        }
        if (!text().isEmpty()) {
            p.setPen(isDown() ? m_pressedColor : m_normalColor);
            p.setFont(font());
            p.drawText(rect(), Qt::AlignCenter, text());
        }
    }

private:
    QPixmap m_normal;
    QPixmap m_pressed;
    QColor m_normalColor = Qt::white;
    QColor m_pressedColor = PlatformColors::lightText();
    // AlignCenter does not contain the left flag, so a button left at this default stretches its
    // picture.
    Qt::Alignment m_alignment = Qt::AlignCenter;
};

} // namespace

JNGuidingViewController::JNGuidingViewController(QWidget *parent) : JNFatherViewController(parent)
{
    setObjectName(QStringLiteral("guideScreen"));
}

void JNGuidingViewController::viewDidLoad()
{
    JNFatherViewController::viewDidLoad();
    if (NavigationController *nav = navigationController())
        nav->setNavigationBarHiddenAnimated(true, true);
    const int w = MainScreen::width();
    const int h = MainScreen::height();
    // The pages cover the whole screen, the bar being hidden.
    auto *pager = new CommunityScrollView(contentView());
    pager->setObjectName(QStringLiteral("guidePager"));
    pager->setGeometry(0, 0, w, h);
    // Three screen widths: at a width of 320 the strip is 960 wide and the pages start at 0, 320
    // and 640.
    pager->setContentSize(QSizeF(3.0 * w, h));
    pager->setPagingEnabled(true);
    pager->show();
    // Must be set before the setup calls below, which read it.
    m_pager = pager;

    setupViewWithPageNumberBackgroundColorHeaderTitleDetailTitleCenterImageNameButtonTitle(
        1, QColor(225, 75, 32), localized("sns_header_one"), localized("sns_detail_one"), QStringLiteral("pxw_camera"),
        localized("sns_next"));
    setupViewWithPageNumberBackgroundColorHeaderTitleDetailTitleCenterImageNameButtonTitle(
        2, QColor(0, 142, 190), localized("sns_header_two"), localized("sns_detail_two"),
        QStringLiteral("pxw_guide_wifi"), localized("sns_next"));
    // Each language names its own phone picture.
    setupViewWithPageNumberBackgroundColorHeaderTitleDetailTitleCenterImageNameButtonTitle(
        3, QColor(32, 181, 163), localized("sns_header_three"), localized("sns_detail_three"),
        localized("sns_phone_pic"), localized("sns_set"));

    // A child of the strip, not of the third page, hence the 2 * w in its x. It is created after
    // the pages so that it stacks above the third one.
    auto *attention = new QLabel(localized("sns_attention"), pager->contentView());
    attention->setObjectName(QStringLiteral("guideAttention"));
    attention->setGeometry(2 * w, h - 85, w, 30);
    attention->setAlignment(Qt::AlignCenter);
    attention->setStyleSheet(QStringLiteral("color: white; font-size: 14px; background: transparent;"));
    // Presses on the label pass through to the page under it.
    attention->setAttribute(Qt::WA_TransparentForMouseEvents);
    attention->show();
}

void JNGuidingViewController::setupViewWithPageNumberBackgroundColorHeaderTitleDetailTitleCenterImageNameButtonTitle(
    qint64 pageNumber, const QColor &backgroundColor, const QString &headerTitle, const QString &detailTitle,
    const QString &centerImageName, const QString &buttonTitle)
{
    if (!m_pager)
        return;
    const int w = MainScreen::width();
    const int h = MainScreen::height();
    auto *page = new QWidget(m_pager->contentView());
    page->setObjectName(QStringLiteral("guidePage%1").arg(pageNumber));
    // Page numbers start at 1, so page 1 lies at x = 0 and page 3 at 2 * w.
    page->setGeometry(int(pageNumber - 1) * w, 0, w, h);
    // Without this a child widget does not paint the palette's window colour, and the page would
    // have no background of its own.
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, backgroundColor);
    page->setPalette(palette);

    auto *header = new QLabel(headerTitle, page);
    header->setObjectName(QStringLiteral("guideHeader"));
    header->setGeometry(QRectF(30, 57.5, 251, 59).toRect());
    header->setStyleSheet(QStringLiteral("color: white; font-size: 24px; font-weight: bold; background: transparent;"));

    auto *detail = new QLabel(detailTitle, page);
    detail->setObjectName(QStringLiteral("guideDetail"));
    // This box starts at about 96 while the header's reaches down to about 117. The transparent
    // backgrounds keep the overlap from hiding the header's text.
    detail->setGeometry(QRectF(30, 95.5, 243, 50).toRect());
    detail->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    detail->setStyleSheet(
        QStringLiteral("color: %1; font-size: 13px; background: transparent;").arg(PlatformColors::lightTextCss()));

    auto *rule = new QWidget(page);
    rule->setObjectName(QStringLiteral("guideRule"));
    rule->setGeometry(QRectF(30, 140.5, w - 60, 1).toRect());
    rule->setAutoFillBackground(true);
    QPalette rulePalette = rule->palette();
    rulePalette.setColor(QPalette::Window, PlatformColors::lightText());
    rule->setPalette(rulePalette);

    auto *picture = new QLabel(page);
    picture->setObjectName(QStringLiteral("guidePicture"));
    picture->setAlignment(Qt::AlignCenter);
    picture->setPixmap(SquareArt::imageNamed(centerImageName));
    // Half of 244 and half of 166 are taken off the screen's centre, so on a screen 320 wide the
    // picture's box starts at x = 38 and leaves 38 on the right.
    picture->setGeometry(w / 2 - 122, h / 2 - 83, 244, 166);

    auto *button = new PictureButton(SquareArt::imageNamed(QStringLiteral("pxw_next_nor")),
                                     SquareArt::imageNamed(QStringLiteral("pxw_next_pre")), page);
    button->setObjectName(QStringLiteral("guideButton%1").arg(pageNumber));
    button->setText(buttonTitle);
    button->setTitleColors(Qt::white, PlatformColors::lightText());
    QFont font = button->font();
    font.setPixelSize(14);
    button->setFont(font);
    button->setProperty("tag", pageNumber);
    // Leaves 5 below the button: on a screen 568 high it runs from 513 to 563.
    button->setGeometry(w / 2 - 145, h - 30 - 25, 290, 50);
    // The clicked signal does not say which button sent it, so the lambda passes the button along
    // for nextPage to read its title.
    connect(button, &QPushButton::clicked, this, [this, button] { nextPage(button); });

    auto *back = new PictureButton(ImageAssets::imageNamed(QStringLiteral("btn_back_normal")),
                                   ImageAssets::imageNamed(QStringLiteral("btn_back_pressed")), page);
    back->setObjectName(QStringLiteral("guideBack%1").arg(pageNumber));
    back->setPictureAlignment(Qt::AlignLeft);
    // The phone's frame starts 10 points off the screen's edge; here the whole
    // button stays on screen with its arrow as far in.
    back->setGeometry(0, 20, 50, 44);
    connect(back, &QPushButton::clicked, this, &JNGuidingViewController::popback);
    page->show();
}

void JNGuidingViewController::nextPage(QAbstractButton *button)
{
    // The titles decide, not the tags: the last page's button closes the guide.
    if (!button || button->text() == localized("sns_set")) {
        popback();
        return;
    }
    if (m_pager) {
        // The step is added to the current offset, not worked out from a page number, so it also
        // follows pages reached by swiping: from 320 on a screen 320 wide it goes to 640.
        const QPointF from = m_pager->contentOffset();
        m_pager->setContentOffsetAnimated(QPointF(from.x() + MainScreen::width(), 0), kPageAnimationMs);
    }
}

void JNGuidingViewController::popback()
{
    NavigationController *nav = navigationController();
    if (!nav)
        return;
    // The bar comes back before the pop and without animation, so it is already requested when the
    // previous screen slides in.
    nav->setNavigationBarHiddenAnimated(false, false);
    nav->popViewControllerAnimated(true);
}
