/*
 * Builds a grid of question categories from a bundled property list, under a band that carries the
 * logo and a back button. The list's entries, both picture arrays and the titles are read on first
 * use and matched purely by index. The same index, plus one, becomes the number handed to the
 * detail screen on selection. The navigation bar is hidden on loading and on each appearance, and
 * shown again when the screen goes.
 */
#include "JNFAQViewController.h"

#include "CommunityArt.h"
#include "JNFAQCollectionViewCell.h"
#include "JNFAQDetailViewController.h"
#include "Localization.h"
#include "MainScreen.h"
#include "NavigationController.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QXmlStreamReader>

namespace {
constexpr int kItemWidth = 68;
constexpr int kItemHeight = 90;
constexpr int kColumns = 3;
} // namespace

JNFAQViewController::JNFAQViewController(QWidget *parent) : JNFatherViewController(parent)
{
    setObjectName(QStringLiteral("faq"));
}

QStringList JNFAQViewController::titleKeys()
{
    // The position ties a title to the property list entry and the category number, so reordering
    // here without changing the list would put titles under the wrong pictures.
    return {QStringLiteral("faq_camera"),  QStringLiteral("faq_connection"), QStringLiteral("faq_takingPhotos"),
            QStringLiteral("faq_battery"), QStringLiteral("faq_sdCard"),     QStringLiteral("faq_on_off"),
            QStringLiteral("faq_others")};
}

QList<QVariantMap> JNFAQViewController::readPlist(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // <plist><array><dict><key>k</key><string>v</string>...</dict>...</array></plist>
    QList<QVariantMap> entries;
    QXmlStreamReader xml(&file);
    QVariantMap entry;
    QString key;
    bool inDict = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto name = xml.name();
            // One flag marks being inside a dictionary, without a depth, so the entries have to be
            // flat.
            if (name == QLatin1String("dict")) {
                inDict = true;
                entry.clear();
            } else if (inDict && name == QLatin1String("key")) {
                // readElementText() also consumes the closing tag, so the key is held here until
                // its string element comes up.
                key = xml.readElementText();
            } else if (inDict && name == QLatin1String("string")) {
                entry.insert(key, xml.readElementText());
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("dict")) {
            inDict = false;
            entries << entry;
        }
    }
    // An error in the XML drops the entries read before it too, so callers get the whole list or
    // none of it.
    return xml.hasError() ? QList<QVariantMap>() : entries;
}

const QList<QVariantMap> &JNFAQViewController::plistContentArray()
{
    // A flag and not a test for emptiness, so that a missing or empty file is tried only once.
    if (!m_plistRead) {
        m_plistRead = true;
        m_plistContentArray = readPlist(QStringLiteral(":/FAQ.plist"));
    }
    return m_plistContentArray;
}

const QList<QPixmap> &JNFAQViewController::imagesArray()
{
    // One picture is added per entry, even for an entry without an "image" text, which keeps the
    // indexes in step with the property list.
    if (m_imagesArray.isEmpty()) {
        for (const QVariantMap &entry : plistContentArray())
            m_imagesArray << CommunityArt::imageNamed(entry.value(QStringLiteral("image")).toString());
    }
    return m_imagesArray;
}

const QList<QPixmap> &JNFAQViewController::highlightedImagesArray()
{
    if (m_highlightedImagesArray.isEmpty()) {
        for (const QVariantMap &entry : plistContentArray())
            m_highlightedImagesArray << CommunityArt::imageNamed(
                entry.value(QStringLiteral("highlightedImage")).toString());
    }
    return m_highlightedImagesArray;
}

const QStringList &JNFAQViewController::titlesArray()
{
    if (m_titlesArray.isEmpty()) {
        for (const QString &key : titleKeys())
            m_titlesArray << localized(key);
    }
    return m_titlesArray;
}

double JNFAQViewController::orangeHeight() const
{
    // A screen 320 wide gives a band of about 188.2.
    return MainScreen::width() / 1.7;
}

void JNFAQViewController::viewDidLoad()
{
    JNFatherViewController::viewDidLoad();
    if (NavigationController *nav = navigationController())
        nav->setNavigationBarHiddenAnimated(true, true);
    contentView()->setAutoFillBackground(true);
    QPalette palette = contentView()->palette();
    palette.setColor(QPalette::Window, Qt::white);
    contentView()->setPalette(palette);
    setupOrangeView();
    setupCollectionView();
}

void JNFAQViewController::viewWillAppear(bool animated)
{
    JNFatherViewController::viewWillAppear(animated);
    // Back from an answer page: the band stands in for the bar.
    if (NavigationController *nav = navigationController())
        nav->setNavigationBarHiddenAnimated(true, false);
}

void JNFAQViewController::viewWillDisappear(bool animated)
{
    JNFatherViewController::viewWillDisappear(animated);
    // Brings the bar back for the screen that follows; viewWillAppear() hides it again on return.
    if (NavigationController *nav = navigationController())
        nav->setNavigationBarHiddenAnimated(false, false);
}

void JNFAQViewController::setupOrangeView()
{
    QWidget *content = contentView();
    const int w = MainScreen::width();
    auto *band = new QWidget(content);
    band->setObjectName(QStringLiteral("orangeView"));
    band->setStyleSheet(QStringLiteral("background: rgb(222, 69, 29);"));
    band->setGeometry(0, 0, w, int(orangeHeight()));
    band->show();

    auto *logo = new QLabel(content);
    logo->setObjectName(QStringLiteral("faqLogo"));
    logo->setPixmap(CommunityArt::imageNamed(localized("faq_logoImage")));
    logo->setScaledContents(true);
    const QSize logoSize(115, 109);
    // Centres the logo in the band. With a width of 320, x = (320 - 115) / 2 = 102, and y takes
    // the whole part of 188.2 - 109, which is 79, and halves it to 39.
    logo->setGeometry(QRect(QPoint(0, 0), logoSize)
                          .translated((w - logoSize.width()) / 2, int(orangeHeight() - logoSize.height()) / 2));
    logo->show();

    // Created after the band and the logo, because later siblings lie on top in Qt; made earlier,
    // the button would be covered by the band.
    auto *back = new QPushButton(content);
    back->setObjectName(QStringLiteral("faqBackButton"));
    back->setGeometry(0, 0, 60, 44);
    back->setFlat(true);
    back->setIconSize(QSize(13, 22));
    back->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    const QPixmap normal = CommunityArt::imageNamed(QStringLiteral("btn_back_normal"));
    const QPixmap pressed = CommunityArt::imageNamed(QStringLiteral("btn_back_pressed"));
    QIcon icon(normal);
    icon.addPixmap(pressed, QIcon::Active);
    back->setIcon(icon);
    connect(back, &QPushButton::clicked, this, &JNFAQViewController::popBack);
    back->show();
    m_backButton = back;
}

void JNFAQViewController::setupCollectionView()
{
    const int w = MainScreen::width();
    const int h = MainScreen::height();
    const double band = orangeHeight();
    // 204 is three items of 68. At a width of 320 the margin is (320 - 204) / 4 - 10 = 19, which
    // leaves a spacing of (320 - 38 - 204) / 2 = 39. The columns then start at 19, 126 and 233,
    // and the last ends at 301, again 19 from the edge.
    const double horizontal = (w - 204) / 4.0 - 10;
    // 270 is three rows of 90, and the rest is split into four equal gaps: above, between and
    // below the rows. A screen 568 high with a band of 188.2 gives about 27.4.
    const double vertical = (h - band - 270) / 4.0;
    // Three items a row, spread across the width as a flow layout does.
    const double spacing = (w - 2 * horizontal - kColumns * kItemWidth) / (kColumns - 1);

    auto *grid = new QWidget(contentView());
    grid->setObjectName(QStringLiteral("collectionView"));
    grid->setAutoFillBackground(true);
    QPalette palette = grid->palette();
    palette.setColor(QPalette::Window, Qt::white);
    grid->setPalette(palette);
    grid->setGeometry(0, int(band), w, int(h - band));
    const int count = int(plistContentArray().size());
    for (int r = 0; r < count; ++r) {
        auto *cell = new JNFAQCollectionViewCell(grid);
        cell->setupContent();
        // value() returns an empty picture or text for an index past the end, so a property list
        // longer than the titles still builds its cells.
        cell->setImages(imagesArray().value(r), highlightedImagesArray().value(r));
        cell->label()->setText(titlesArray().value(r));
        const double x = horizontal + (r % kColumns) * (kItemWidth + spacing);
        // Index 4 is column 1, row 1: with the sizes above, x = 126 and y = 27.4 + 90 + 27.4,
        // about 144.9.
        const double y = vertical + (r / kColumns) * (kItemHeight + vertical);
        // The cell is wider than its picture by kSideMargin on both sides and is moved left by the
        // same amount, so the picture itself lands on x. For x = 19 the cell starts at 3 and is
        // 100 wide.
        cell->setGeometry(int(x) - JNFAQCollectionViewCell::kSideMargin, int(y),
                          kItemWidth + 2 * JNFAQCollectionViewCell::kSideMargin, kItemHeight);
        connect(cell, &JNFAQCollectionViewCell::selected, this, [this, r] { didSelectItemAtIndex(r); });
        m_cells << cell;
    }
    grid->show();
    m_collectionView = grid;
}

JNFAQCollectionViewCell *JNFAQViewController::cellAt(int index) const
{
    return index >= 0 && index < m_cells.size() ? m_cells[index].data() : nullptr;
}

void JNFAQViewController::didSelectItemAtIndex(int index)
{
    NavigationController *nav = navigationController();
    // Tested before the detail screen is created, so none is left over without a stack to go to.
    if (!nav)
        return;
    auto *detail = new JNFAQDetailViewController();
    // Indexes start at 0 and category numbers at 1, so the first cell asks for typeId=1.
    detail->setNumber(index + 1);
    nav->pushViewController(detail, true);
}

void JNFAQViewController::popBack()
{
    // A second click while the screen is already leaving must not pop the one beneath it.
    if (NavigationController *nav = navigationController(); nav && nav->topViewController() == this)
        nav->popViewControllerAnimated(true);
}
