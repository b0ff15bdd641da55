/*
 * Builds a fixed menu of buttons and opens another screen for the row tapped. The row number ties
 * everything together: it is the position in kRowKeys, in the localized texts and in m_cells, and
 * the case in didSelectRowAtIndex. Row 0 is the exception, as it only displays the version text.
 * That text comes from a source shared by all instances, which has to be installed before the rows
 * are built to have an effect on them.
 */
#include "JNSettingViewController.h"

#include "AppNames.h"
#include "CustomColors.h"
#include "HVUserDefaultsUtils.h"
#include "JNFAQViewController.h"
#include "JNUserGuideViewController.h"
#include "JNWechatServiceViewController.h"
#include "Localization.h"
#include "MainScreen.h"
#include "NavigationController.h"
#include "Routes.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {
// A static inside a function is created on first use, so the source can be set at any point of
// start-up without depending on initialization order.
std::function<QString()> &versionSource()
{
    static std::function<QString()> source;
    return source;
}

// The order is the row order. didSelectRowAtIndex switches on the same numbers, so inserting or
// moving a key means changing its cases too.
const char *const kRowKeys[] = {"sns_app_edition", "sns_firmware_edition", "sns_user_use_lead", "sns_normal_questions",
                                "sns_setting_feedback"};
} // namespace

JNSettingViewController::JNSettingViewController(QWidget *parent) : JNFatherViewController(parent)
{
    setObjectName(QStringLiteral("communitySettings"));
}

void JNSettingViewController::setVersionSource(std::function<QString()> source)
{
    versionSource() = std::move(source);
}

const QStringList &JNSettingViewController::cellContentArray()
{
    // Filled on first use and then kept, so the texts stay in the language that was current at
    // that moment for as long as this screen lives.
    if (m_cellContentArray.isEmpty()) {
        for (const char *key : kRowKeys)
            m_cellContentArray << localized(key);
    }
    return m_cellContentArray;
}

const QString &JNSettingViewController::currentPhoneAppVersion()
{
    // Cached with its prefix: a source returning "1.2.3" gives "v1.2.3". Even an empty version
    // gives "v", which is not empty, so the source is asked once per screen.
    if (m_currentPhoneAppVersion.isEmpty()) {
        // An empty std::function tests false, so without an installed source the version known to
        // Qt is used.
        const QString version = versionSource() ? versionSource()() : QCoreApplication::applicationVersion();
        m_currentPhoneAppVersion = QStringLiteral("v") + version;
    }
    return m_currentPhoneAppVersion;
}

void JNSettingViewController::viewDidLoad()
{
    JNFatherViewController::viewDidLoad();
    setTitle(localized("sns_setting"));
    setupTabelView();
}

void JNSettingViewController::setupTabelView()
{
    QWidget *content = contentView();
    content->setAutoFillBackground(true);
    QPalette palette = content->palette();
    palette.setColor(QPalette::Window, Qt::white);
    content->setPalette(palette);

    auto *table = new QWidget(content);
    table->setObjectName(QStringLiteral("tableView"));
    table->setGeometry(0, 0, MainScreen::width(), MainScreen::height());
    const QString separator = CustomColors::cellSeparatorColor().name();
    for (int row = 0; row < cellContentArray().size(); ++row) {
        auto *cell = new QPushButton(table);
        cell->setObjectName(QStringLiteral("cell%1").arg(row));
        // Rows are placed by hand without gaps: row 3 starts at 3 * 44 = 132.
        cell->setGeometry(0, row * kRowHeight, MainScreen::width(), kRowHeight);
        // Row 0 only shows the version: no highlight and no indicator.
        const bool selectable = row != 0;
        cell->setStyleSheet(
            QStringLiteral("QPushButton { border: none; border-bottom: 1px solid %1; "
                           "background: transparent; text-align: left; }"
                           "QPushButton:pressed { background: %2; }")
                .arg(separator, selectable ? QStringLiteral("rgb(217, 217, 217)") : QStringLiteral("transparent")));
        auto *layout = new QHBoxLayout(cell);
        layout->setContentsMargins(15, 0, 12, 0);
        auto *title = new QLabel(cellContentArray().at(row), cell);
        title->setObjectName(QStringLiteral("textLabel"));
        title->setStyleSheet(QStringLiteral("color: black; font-size: 16px; background: transparent;"));
        // The labels cover much of the button. Letting the mouse through makes a press on the text
        // highlight and click the row.
        title->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The stretch gives the title the spare width, which pushes the detail text and the
        // indicator to the right edge.
        layout->addWidget(title, 1);
        // Created for selectable rows too, where it stays empty, so detailLabelAt() finds a label
        // in each built row.
        auto *detail = new QLabel(cell);
        detail->setObjectName(QStringLiteral("detailTextLabel"));
        detail->setStyleSheet(QStringLiteral("color: rgb(142, 142, 147); font-size: 16px; background: transparent;"));
        detail->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(detail);
        if (selectable) {
            auto *indicator = new QLabel(QStringLiteral("\u203A"), cell);
            indicator->setObjectName(QStringLiteral("disclosureIndicator"));
            indicator->setStyleSheet(
                QStringLiteral("color: rgb(199, 199, 204); font-size: 24px; background: transparent;"));
            indicator->setAttribute(Qt::WA_TransparentForMouseEvents);
            layout->addWidget(indicator);
        } else {
            // The version shown is the one stored, written each time the row is built.
            HVUserDefaultsUtils::saveValueForKey(currentPhoneAppVersion(), DefaultsKey::ShownVersion);
            detail->setText(HVUserDefaultsUtils::valueWithKey(DefaultsKey::ShownVersion).toString());
        }
        // The row is captured by value, since the loop variable is gone by the time of a click.
        // Row 0 is connected as well and ends in the default case.
        connect(cell, &QPushButton::clicked, this, [this, row] { didSelectRowAtIndex(row); });
        m_cells << cell;
    }
    table->show();
    m_tableView = table;
}

QPushButton *JNSettingViewController::cellAt(int row) const
{
    // Null for a row out of range, before the table is built, or once the button has been
    // destroyed, as the list holds QPointers.
    return row >= 0 && row < m_cells.size() ? m_cells[row].data() : nullptr;
}

QLabel *JNSettingViewController::titleLabelAt(int row) const
{
    QPushButton *cell = cellAt(row);
    // Found by object name, so the names given in setupTabelView() are part of how these lookups
    // work.
    return cell ? cell->findChild<QLabel *>(QStringLiteral("textLabel")) : nullptr;
}

QLabel *JNSettingViewController::detailLabelAt(int row) const
{
    QPushButton *cell = cellAt(row);
    return cell ? cell->findChild<QLabel *>(QStringLiteral("detailTextLabel")) : nullptr;
}

bool JNSettingViewController::hasDisclosureIndicator(int row) const
{
    QPushButton *cell = cellAt(row);
    return cell && cell->findChild<QLabel *>(QStringLiteral("disclosureIndicator"));
}

void JNSettingViewController::didSelectRowAtIndex(int row)
{
    // Checked before any screen is created, so none is left without an owner when there is nowhere
    // to push it.
    NavigationController *nav = navigationController();
    if (!nav)
        return;
    ViewController *next = nullptr;
    switch (row) {
    case 1:
        next = Routes::create(Route::FirmwareDownload);
        break;
    case 2:
        next = new JNUserGuideViewController();
        break;
    case 3:
        next = new JNFAQViewController();
        break;
    case 4:
        next = new JNWechatServiceViewController();
        break;
    default:
        break; // the version row does nothing
    }
    if (next)
        nav->pushViewController(next, true);
}
