/*
 * Builds the update screen and connects it to a SUOTAProcedure that does the actual work.
 * viewDidLoad creates the widgets, gives the procedure the manager and file from the shared
 * storage plus the entries collected by the setters, and wires its signals; viewDidAppear then
 * starts it, so the view has to be loaded first. Log lines, progress, errors and the reboot
 * question come back as signals, and the finished signal pops to the root screen. tearDown stops
 * the procedure and the timer and closes alerts that are still open.
 */
#include "SUOTAViewController.h"

#include "AlertView.h"
#include "BluetoothSegues.h"
#include "BluetoothStyle.h"
#include "Clock.h"
#include "DragScroller.h"
#include "Fonts.h"
#include "NavigationController.h"
#include "ParamaterStorage.h"
#include "SUOTAServiceManager.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QVBoxLayout>

SUOTAViewController::SUOTAViewController(QWidget *parent) : GenericSUOTAViewController(parent)
{
    // The name has to be set before viewDidLoad, which builds the screen's style sheet from
    // objectName().
    setObjectName(QStringLiteral("SUOTAViewController"));
    setTitle(QStringLiteral("Update"));
}

SUOTAViewController::~SUOTAViewController()
{
    tearDown();
}

void SUOTAViewController::viewDidLoad()
{
    setStyleSheet(BluetoothStyle::screenStyleSheet(objectName()));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    m_progressView = new QProgressBar(this);
    m_progressView->setObjectName(QStringLiteral("progressView"));
    // A thousand steps let the bar move in tenths of a percent, finer than the whole percentage in
    // the label.
    m_progressView->setRange(0, 1000);
    m_progressView->setTextVisible(false);
    m_progressView->setFixedHeight(6);
    m_progressView->setStyleSheet(QStringLiteral("QProgressBar { background: rgb(210, 210, 215); border: none; "
                                                 "border-radius: 3px; }"
                                                 "QProgressBar::chunk { background: rgb(0, 122, 255); "
                                                 "border-radius: 3px; }"));
    m_progressTextLabel = new QLabel(this);
    m_progressTextLabel->setObjectName(QStringLiteral("progressTextLabel"));
    m_progressTextLabel->setAlignment(Qt::AlignCenter);
    m_progressTextLabel->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: bold;"));
    m_textView = new QPlainTextEdit(this);
    m_textView->setObjectName(QStringLiteral("textView"));
    m_textView->setReadOnly(true);
    DragScroller::enable(m_textView);
    m_textView->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_textView->setFont(Fonts::face(Fonts::Face::System, Fonts::kDefaultPixelSize));
    m_textView->setStyleSheet(QStringLiteral("QPlainTextEdit { background: white; border: none; "
                                             "color: rgb(30, 30, 30); }"));
    layout->addWidget(m_progressTextLabel);
    layout->addWidget(m_progressView);
    layout->addWidget(m_textView, 1);
    // Writes to both the bar and the label, so it can run only once both exist.
    showProgress(0.0, 0);

    ParamaterStorage *storage = ParamaterStorage::getInstance();
    m_procedure = new SUOTAProcedure(this);
    m_procedure->setManager(storage->manager());
    m_procedure->setFileUrl(storage->file_url());
    m_procedure->setParameters(m_parameters);
    connect(m_procedure, &SUOTAProcedure::logAppended, this, &SUOTAViewController::debug);
    connect(m_procedure, &SUOTAProcedure::progressChanged, this, &SUOTAViewController::showProgress);
    connect(m_procedure, &SUOTAProcedure::failed, this, &SUOTAViewController::showError);
    connect(m_procedure, &SUOTAProcedure::rebootQuestion, this, [this] {
        // The callback holds a QPointer to the screen instead of a bare this, so an answer that
        // arrives after the screen is destroyed does nothing.
        auto *alert = new AlertView(
            QStringLiteral("Device has been updated"), QStringLiteral("Do you wish to reboot the device?"),
            QStringLiteral("No"), {QStringLiteral("Yes, reboot")},
            [guard = QPointer<SUOTAViewController>(this)](AlertView *a, int index) {
                if (guard)
                    guard->alertViewClickedButtonAtIndex(a, index);
            },
            this);
        // The tag is how alertViewClickedButtonAtIndex tells the reboot question from another
        // alert.
        alert->setTag(kRebootAlertTag);
        m_alerts.push_back(alert);
        alert->show();
    });
    connect(m_procedure, &SUOTAProcedure::finished, this, [this] { BluetoothSegues::popToRoot(this); });

    // The log is scrolled to its end on a timer rather than after each of its
    // thousands of lines.
    m_autoscrollTimer = new ClockTimer(this);
    m_autoscrollTimer->setInterval(kAutoscrollMs);
    connect(m_autoscrollTimer, &ClockTimer::timeout, this, &SUOTAViewController::autoscrollTimerFired);
    m_autoscrollTimer->start();
}

void SUOTAViewController::viewDidAppear(bool)
{
    // Each appearance starts the update again from its first step.
    m_procedure->start();
}

void SUOTAViewController::viewWillDisappear(bool)
{
    // While this screen is still on the navigation stack, for example with another screen pushed
    // over it, the update keeps running. It is torn down only when the screen has left the stack
    // or there is no navigation controller.
    NavigationController *nav = navigationController();
    if (nav && nav->viewControllers().contains(this))
        return;
    tearDown();
}

// Runs from viewWillDisappear and again from the destructor, so it must tolerate a second call.
// The null checks also cover a screen destroyed before viewDidLoad created the procedure and the
// timer.
void SUOTAViewController::tearDown()
{
    if (m_procedure)
        m_procedure->stop();
    if (m_autoscrollTimer)
        m_autoscrollTimer->stop();
    // The list does not own the alerts. An alert that was deleted in the meantime reads as null
    // here and is skipped.
    for (const QPointer<AlertView> &alert : std::as_const(m_alerts)) {
        if (alert)
            alert->dismiss();
    }
    m_alerts.clear();
}

bool SUOTAViewController::isAutoscrolling() const
{
    return m_autoscrollTimer && m_autoscrollTimer->isActive();
}

void SUOTAViewController::debug(const QString &line)
{
    m_textView->appendPlainText(line);
}

void SUOTAViewController::autoscrollTimerFired()
{
    QScrollBar *bar = m_textView->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void SUOTAViewController::showProgress(double progress, int percent)
{
    // Takes progress as a fraction from 0 to 1 and cuts off the rest: 0.2567 of 1000 gives 256.
    // The percentage is passed separately and is not worked out from it.
    m_progressView->setValue(int(progress * m_progressView->maximum()));
    m_progressTextLabel->setText(QStringLiteral("%1%").arg(percent));
}

void SUOTAViewController::showError(const QString &message)
{
    m_autoscrollTimer->stop();
    // With the timer stopped nothing else would scroll, so one last call brings the newest log
    // lines into view behind the alert.
    autoscrollTimerFired();
    auto *alert = new AlertView(QStringLiteral("Error"), message, QStringLiteral("OK"), {}, nullptr, this);
    m_alerts.push_back(alert);
    alert->show();
}

void SUOTAViewController::alertViewClickedButtonAtIndex(AlertView *alert, int buttonIndex)
{
    m_autoscrollTimer->stop();
    // Index 0 is "No". A nonzero index on the tagged alert reboots the device, while either answer
    // ends the autoscroll.
    if (alert->tag() == kRebootAlertTag && buttonIndex != 0)
        m_procedure->reboot();
}
