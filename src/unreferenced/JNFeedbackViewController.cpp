/*
 * Shows a feedback form, sends it to the community server and leaves the screen once the user has
 * answered the thanks. viewDidLoad builds two text fields and a submit button; edits run
 * textDidChange, which enables the button only while both fields hold text and no request is
 * running. confirm collects the texts and device facts through getBasicInfo, which also signs
 * them, and starts the request; replied handles the outcome. m_sending is shared by these steps
 * and keeps requests from overlapping.
 */
#include "JNFeedbackViewController.h"

#include "AlertView.h"
#include "DataMD5.h"
#include "Endpoints.h"
#include "HttpJsonClient.h"
#include "HudQuickMessages.h"
#include "JNTextView.h"
#include "Localization.h"
#include "MainScreen.h"
#include "NavigationController.h"
#include "SpareCommunityArt.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSysInfo>
#include <QUrl>
#include <sys/utsname.h>

namespace {
// Returns a reference to the pointer itself so that setDeviceInfoForTesting can assign through it.
// Null means deviceInfo asks the system.
const JNFeedbackViewController::DeviceInfo *&testDevice()
{
    static const JNFeedbackViewController::DeviceInfo *info = nullptr;
    return info;
}

// A button drawn with the normal and the held background pictures and a white
// title, faded while it rests so that it reads as not ready.
class BackgroundButton : public QPushButton
{
public:
    // Both pictures are fetched once here, so painting only has to pick one.
    BackgroundButton(const QString &title, QWidget *parent)
        : QPushButton(title, parent), m_normal(SpareCommunityArt::imageNamed(QStringLiteral("pxw_btn_nor"))),
          m_pressed(SpareCommunityArt::imageNamed(QStringLiteral("pxw_btn_pre")))
    {
        QFont f = font();
        f.setPixelSize(17);
        setFont(f);
    }

protected:
    // The base class does not paint, so the platform's button look does not show. The opacity of a
    // disabled button applies to picture and title alike.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        if (!isEnabled())
            p.setOpacity(0.5);
        p.drawPixmap(rect(), isDown() ? m_pressed : m_normal);
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    QPixmap m_normal;
    QPixmap m_pressed;
};

QWidget *separator(QWidget *parent, int y, int width)
{
    auto *line = new QWidget(parent);
    line->setObjectName(QStringLiteral("separator"));
    line->setGeometry(0, y, width, 1);
    line->setAutoFillBackground(true);
    line->setStyleSheet(QStringLiteral("background: rgb(191, 191, 191);"));
    line->show();
    return line;
}
} // namespace

JNFeedbackViewController::DeviceInfo JNFeedbackViewController::deviceInfo()
{
    if (testDevice())
        return *testDevice();
    DeviceInfo info;
    struct utsname name;
    // If uname fails the machine stays empty, and modelName then returns an empty text as well.
    if (uname(&name) == 0)
        info.machine = QString::fromUtf8(name.machine);
    info.systemVersion = QSysInfo::productVersion();
    info.buildNumber = QCoreApplication::applicationVersion();
    // Keeps appCode from being empty when the application has no version set.
    if (info.buildNumber.isEmpty())
        info.buildNumber = QStringLiteral("1");
    return info;
}

void JNFeedbackViewController::setDeviceInfoForTesting(const DeviceInfo *info)
{
    // Keeps the pointer, not a copy: the object must live until another one or null is set. Null
    // brings the system's values back.
    testDevice() = info;
}

JNFeedbackViewController::JNFeedbackViewController(QWidget *parent) : JNFatherViewController(parent) {}

QString JNFeedbackViewController::modelName(const QString &machine)
{
    static const QHash<QString, QString> models = {
        {QStringLiteral("iPhone1,1"), QStringLiteral("iPhone")},
        {QStringLiteral("iPhone1,2"), QStringLiteral("iPhone 3G")},
        {QStringLiteral("iPhone2,1"), QStringLiteral("iPhone 3GS")},
        {QStringLiteral("iPhone3,1"), QStringLiteral("iPhone 4")},
        {QStringLiteral("iPhone4,1"), QStringLiteral("iPhone 4S")},
        {QStringLiteral("iPhone5,1"), QStringLiteral("iPhone 5")},
        {QStringLiteral("iPod4,1"), QStringLiteral("iPod touch 4")},
        {QStringLiteral("iPad3,2"), QStringLiteral("iPad 3 3G")},
        {QStringLiteral("iPad3,1"), QStringLiteral("iPad 3 WiFi")},
        {QStringLiteral("iPad2,2"), QStringLiteral("iPad 2 3G")},
        {QStringLiteral("iPad2,1"), QStringLiteral("iPad 2 WiFi")},
        {QStringLiteral("iPhone5,3"), QStringLiteral("iPhone 5c")},
    };
    // An identifier that is not in the table is returned unchanged: "iPhone5,1" gives "iPhone 5",
    // but "x86_64" stays "x86_64".
    return models.value(machine, machine);
}

QString JNFeedbackViewController::doDevicePlatform()
{
    return modelName(deviceInfo().machine);
}

QString JNFeedbackViewController::feedbackAddress()
{
    return Endpoints::communityApiBase() + QStringLiteral("/v2/customer/feedback");
}

// Joins the address and five fields in a fixed order, which must not follow the map's own sorting
// by key. A missing field counts as an empty text, and an existing "signature" entry plays no
// part.
QString JNFeedbackViewController::signatureFor(const QVariantMap &p)
{
    // The server checks the digest of the texts as typed, before any encoding.
    const QString signing = feedbackAddress() + QStringLiteral("?linkType=") +
                            p.value(QStringLiteral("linkType")).toString() + QStringLiteral("&content=") +
                            p.value(QStringLiteral("content")).toString() + QStringLiteral("&appCode=") +
                            p.value(QStringLiteral("appCode")).toString() + QStringLiteral("&modelCode=") +
                            p.value(QStringLiteral("modelCode")).toString() + QStringLiteral("&os=") +
                            p.value(QStringLiteral("os")).toString();
    // Only the first 10 characters of the digest go into the request.
    return MD5(signing.toUtf8()).left(10);
}

void JNFeedbackViewController::viewDidLoad()
{
    JNFatherViewController::viewDidLoad();
    setTitle(localized("sns_setting_feedback"));
    setupContentView();
    if (QScrollArea *scroll = scrolleView()) {
        // Scrolling the form takes the focus from the fields, as a press beside them does.
        connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { endEditing(); });
    }
}

// Only the content widget follows a resize; the fields, lines and button keep the geometry
// setupContentView gave them.
void JNFeedbackViewController::resizeEvent(QResizeEvent *event)
{
    JNFatherViewController::resizeEvent(event);
    // The form can be dragged by 100 points beyond the screen's view.
    if (QWidget *content = contentView())
        content->resize(MainScreen::width(), height() + 100);
}

void JNFeedbackViewController::setupContentView()
{
    QWidget *content = contentView();
    if (!content)
        return;
    const int w = MainScreen::width();
    scrolleView()->setStyleSheet(QStringLiteral(
        "QScrollArea, QScrollArea > QWidget > QWidget#scrolleContent { background: rgb(230, 230, 230); }"));
    // Lets eventFilter see presses on the content widget itself; without it a press beside the
    // fields would not end the editing.
    content->installEventFilter(this);

    const QString fieldStyle = QStringLiteral("JNTextView { background: white; color: black; }");
    QFont font = this->font();
    font.setPixelSize(17);

    auto *contact = new JNTextView(QRect(0, 25, w, 45), content);
    contact->setObjectName(QStringLiteral("contactWay_textView"));
    contact->setStyleSheet(fieldStyle);
    contact->setFont(font);
    contact->setPlaceholder(localized("feedback_contactWay"));
    contact->setPlaceholderColor(QColor(155, 155, 155));
    contact->show();
    m_contactWay = contact;

    auto *feedback = new JNTextView(QRect(0, 95, w, 140), content);
    feedback->setObjectName(QStringLiteral("feedback_textView"));
    feedback->setStyleSheet(fieldStyle);
    feedback->setFont(font);
    feedback->setPlaceholder(localized("feedback_feedbackContentDetail"));
    feedback->setPlaceholderColor(QColor(155, 155, 155));
    feedback->show();
    m_feedback = feedback;

    auto *commit = new BackgroundButton(localized("feedback_submit"), content);
    commit->setObjectName(QStringLiteral("commit"));
    // Centred on half the width and on y 282. Integer division makes 45 / 2 = 22, so the top is
    // 260; with a width of 320 the left edge is 160 - 152 = 8.
    commit->setGeometry(w / 2 - 305 / 2, 282 - 45 / 2, 305, 45);
    // Both fields start empty, so the button rests until textDidChange finds text in each.
    commit->setEnabled(false);
    connect(commit, &QPushButton::clicked, this, &JNFeedbackViewController::confirm);
    commit->show();
    m_commit = commit;

    // The top and bottom edges of the two fields: 25 and 25 + 45 = 70, then 95 and 95 + 140 = 235.
    // Created after the fields, the lines are stacked above them.
    for (int y : {25, 70, 95, 235})
        separator(content, y, w);

    // Connected last, so the texts and styles set above cannot trigger textDidChange on a
    // half-built form.
    connect(contact, &QPlainTextEdit::textChanged, this, &JNFeedbackViewController::textDidChange);
    connect(feedback, &QPlainTextEdit::textChanged, this, &JNFeedbackViewController::textDidChange);
}

void JNFeedbackViewController::textDidChange()
{
    if (!m_commit || !m_contactWay || !m_feedback)
        return;
    // The texts are not trimmed: a single space counts as filled.
    const bool filled = !m_contactWay->toPlainText().isEmpty() && !m_feedback->toPlainText().isEmpty();
    m_commit->setEnabled(filled && !m_sending);
}

void JNFeedbackViewController::getBasicInfo()
{
    const DeviceInfo device = deviceInfo();
    QVariantMap dict;
    dict.insert(QStringLiteral("linkType"), m_contactWay ? m_contactWay->toPlainText() : QString());
    dict.insert(QStringLiteral("content"), m_feedback ? m_feedback->toPlainText() : QString());
    dict.insert(QStringLiteral("appCode"), device.buildNumber);
    dict.insert(QStringLiteral("modelCode"), modelName(device.machine));
    dict.insert(QStringLiteral("os"), device.systemVersion);
    // Must come after the other inserts, because signatureFor reads those five entries from dict.
    dict.insert(QStringLiteral("signature"), signatureFor(dict));
    m_feedbackDict = dict;
}

void JNFeedbackViewController::confirm()
{
    if (m_sending)
        return;
    // The texts are taken at this moment; edits made while the request runs do not change what was
    // collected.
    getBasicInfo();
    // One request at a time: the button rests until the reply.
    m_sending = true;
    textDidChange();
    HttpJsonClient::get(QUrl(feedbackAddress()), m_feedbackDict, {QStringLiteral("text/html")}, this,
                        [this](const HttpJsonClient::Reply &reply) { replied(reply.ok, reply.json); });
}

void JNFeedbackViewController::replied(bool ok, const QVariant &json)
{
    // Cleared before textDidChange, which reads it; the other way round the button would stay
    // disabled. The fields keep their text, so a failed message can be sent again.
    m_sending = false;
    textDidChange();
    if (!ok) {
        HudQuickMessages::showError(localized("feedback_fail"));
        return;
    }
    // Only the text "20000" is a success; the number 20000 is not.
    const QVariant code = json.toMap().value(QStringLiteral("code"));
    // A reply that is not an object gives an empty map and so no code, and ends at the last error
    // message.
    if (code.typeId() == QMetaType::QString && code.toString() == QLatin1String("20000")) {
        // The screen may be gone by the time the alert is answered. The guarded pointer is null
        // then, and the callback does nothing.
        QPointer<JNFeedbackViewController> self(this);
        auto *alert = new AlertView(localized("feedback_submitSuccess"), localized("feedback_thanks"),
                                    localized("feedback_confirm"), {}, [self](AlertView *, int) {
                                        if (self)
                                            self->back();
                                    });
        alert->show();
        return;
    }
    HudQuickMessages::showError(localized("feedback_failForOtherReasons"));
}

void JNFeedbackViewController::back()
{
    // Pops only while this screen is on top; otherwise the call would remove a different screen.
    if (NavigationController *nav = navigationController(); nav && nav->topViewController() == this)
        nav->popViewControllerAnimated(true);
}

void JNFeedbackViewController::endEditing()
{
    // Focus held by anything other than the two fields is left alone.
    if (QWidget *focused = focusWidget(); focused && (focused == m_contactWay || focused == m_feedback))
        focused->clearFocus();
}

bool JNFeedbackViewController::eventFilter(QObject *watched, QEvent *event)
{
    // A touch outside the fields puts the keyboard away.
    if (watched == contentView() && event->type() == QEvent::MouseButtonPress)
        endEditing();
    // The press is not consumed here; the base class decides whether it travels on.
    return JNFatherViewController::eventFilter(watched, event);
}
