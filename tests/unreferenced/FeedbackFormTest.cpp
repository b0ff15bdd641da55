/*
 * Drives the feedback form against a local HTTP server and checks the button state, the exact
 * query sent and the message shown for each kind of reply. Text is typed key by key, so the fields
 * react as they do to a user. The fixture sets the server's reply and the device data before it
 * makes the form; both can be changed between submissions. Alerts live outside the form, so the
 * tests dismiss an alert before they submit again.
 */
#include "AlertView.h"
#include "JNFeedbackViewController.h"
#include "JNTextView.h"
#include "LoopbackHttpServer.h"
#include "ScreenHarness.h"
#include "TestEnv.h"

#include <QCryptographicHash>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const JNFeedbackViewController::DeviceInfo kDevice{QStringLiteral("iPhone5,3"), QStringLiteral("8.1"),
                                                   QStringLiteral("42")};

class FeedbackFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        server.setReply(QStringLiteral("/v2/customer/feedback"), reply(R"({"code":"20000"})"));
        // The base address is known only once the server runs, so this object is made here and
        // held by pointer instead of being built with the fixture.
        url = std::make_unique<ServerUrl>(server.baseUrl());
        // The form's class is given a pointer to the fixture's copy. TearDown clears it, since the
        // copy dies with the fixture.
        JNFeedbackViewController::setDeviceInfoForTesting(&device);
        form = new JNFeedbackViewController();
        harness.push(form);
    }
    void TearDown() override
    {
        AlertView::dismissAll();
        JNFeedbackViewController::setDeviceInfoForTesting(nullptr);
    }
    static LoopbackHttpServer::Response reply(const char *body, const char *type = "text/html", int status = 200)
    {
        LoopbackHttpServer::Response r;
        r.body = body;
        r.contentType = QString::fromLatin1(type);
        r.status = status;
        return r;
    }
    // Types text key by key; a letter beyond ASCII comes as the key event a
    // keyboard layout with that letter sends.
    void type(JNTextView *field, const QString &text)
    {
        for (const QChar ch : text) {
            // QTest::keyClick takes a plain char, which cannot carry a letter such as ü; that one
            // is sent with its upper-case key code and its own text.
            if (ch.unicode() < 128)
                QTest::keyClick(field, char(ch.unicode()));
            else
                QTest::sendKeyEvent(QTest::Click, field, Qt::Key(QChar(ch).toUpper().unicode()), QString(ch),
                                    Qt::NoModifier);
        }
    }
    void submit() { QTest::mouseClick(form->commit(), Qt::LeftButton); }
    int feedbackRequests() const { return int(server.requests(QStringLiteral("/v2/customer/feedback")).size()); }

    JNFeedbackViewController::DeviceInfo device = kDevice;
    LoopbackHttpServer server;
    std::unique_ptr<ServerUrl> url;
    // Declared after the server and its address, so it is destroyed before them and the form's
    // window never outlives the server it talks to.
    ScreenHarness harness;
    JNFeedbackViewController *form = nullptr;
};

} // namespace

TEST_F(FeedbackFormTest, SubmitButtonFollowsBothFields)
{
    JNTextView *contact = form->contactWayTextView();
    JNTextView *text = form->feedbackTextView();
    QPushButton *commit = form->commit();
    EXPECT_FALSE(commit->isEnabled());
    EXPECT_TRUE(contact->placeholderLabel()->isVisible());
    saveScreenshot(harness.window.get(), QStringLiteral("unreferenced_feedback_form_empty"));

    type(contact, QStringLiteral("me@example.org"));
    EXPECT_FALSE(commit->isEnabled()) << "one field is not enough";
    EXPECT_FALSE(contact->placeholderLabel()->isVisible());
    type(text, QStringLiteral(" "));
    EXPECT_TRUE(commit->isEnabled()) << "spaces alone count as text";
    // Deleting the one space empties the field again: button and placeholder must follow in the
    // other direction too.
    QTest::keyClick(text, Qt::Key_Backspace);
    EXPECT_FALSE(commit->isEnabled());
    EXPECT_TRUE(text->placeholderLabel()->isVisible());
    type(text, QStringLiteral("x"));
    EXPECT_TRUE(commit->isEnabled());

    // A touch outside the fields puts the keyboard away.
    text->setFocus();
    ASSERT_TRUE(waitUntil([&] { return text->hasFocus(); }, 2000));
    QTest::mouseClick(form->contentView(), Qt::LeftButton, {}, QPoint(10, 400));
    EXPECT_FALSE(text->hasFocus());
}

TEST_F(FeedbackFormTest, SendsTheSortedEncodedQueryWithTheSignatureOfTheTextsAsTyped)
{
    struct Case
    {
        QString machine;
        QString contact;
        QString text;
        QString model;        // sent as modelCode
        QString encodedLink;  // linkType as it goes over the wire
        QString encodedText;  // content as it goes over the wire
        QString encodedModel; // modelCode as it goes over the wire
    };
    const Case cases[] = {
        {QStringLiteral("iPhone5,3"), QStringLiteral("a&b=c?d"), QStringLiteral("Hi there/ok"),
         QStringLiteral("iPhone 5c"), QStringLiteral("a%26b%3Dc%3Fd"), QStringLiteral("Hi%20there%2Fok"),
         QStringLiteral("iPhone%205c")},
        // A machine the table does not know goes as it is.
        {QStringLiteral("iPhone9,9"), QStringLiteral("x"), QStringLiteral("ü+1"), QStringLiteral("iPhone9,9"),
         QStringLiteral("x"), QStringLiteral("%C3%BC%2B1"), QStringLiteral("iPhone9%2C9")},
    };
    for (const Case &c : cases) {
        // The form already exists, so the new machine reaches it only through the pointer set in
        // SetUp.
        device.machine = c.machine;
        form->contactWayTextView()->clear();
        form->feedbackTextView()->clear();
        type(form->contactWayTextView(), c.contact);
        type(form->feedbackTextView(), c.text);
        // Drops the previous case's request, so that a count of 1 and first() both mean this
        // submission.
        server.clearRequests();
        submit();
        ASSERT_TRUE(waitUntil([&] { return feedbackRequests() == 1; }));

        // The signature covers the full address with the texts unencoded and in the order
        // linkType, content, appCode, modelCode, os. For the first case it holds Hi there/ok,
        // while the wire carries Hi%20there%2Fok. Signing the encoded or sorted form would give
        // another value.
        const QString signing = server.baseUrl() + QStringLiteral("/v2/customer/feedback?linkType=") + c.contact +
                                QStringLiteral("&content=") + c.text + QStringLiteral("&appCode=42&modelCode=") +
                                c.model + QStringLiteral("&os=8.1");
        // Only the first 10 of the 32 hex digits are sent.
        const QString signature =
            QString::fromLatin1(QCryptographicHash::hash(signing.toUtf8(), QCryptographicHash::Md5).toHex().left(10));
        // On the wire the parameters stand in alphabetical order, with signature last, which is
        // also its place in that order.
        const QString expected = QStringLiteral("appCode=42&content=") + c.encodedText + QStringLiteral("&linkType=") +
                                 c.encodedLink + QStringLiteral("&modelCode=") + c.encodedModel +
                                 QStringLiteral("&os=8.1&signature=") + signature;
        EXPECT_EQ(server.requests().first().rawQuery, expected) << c.machine.toStdString();
        ASSERT_TRUE(waitUntil([&] { return !AlertView::visibleAlerts().isEmpty(); }));
        AlertView::dismissAll();
    }
}

TEST_F(FeedbackFormTest, ReplyTable)
{
    struct Case
    {
        LoopbackHttpServer::Response response;
        const char *hud; // nullptr: the success alert
    };
    // Success needs status 200, type text/html and a JSON body whose code is the string 20000. A
    // readable reply with another code or none gives feedback_failForOtherReasons; a wrong type, a
    // bad status or a body that is not JSON gives feedback_fail.
    const Case cases[] = {
        {reply(R"({"code":"20000"})"), nullptr},
        {reply(R"({"code":20000})"), "feedback_failForOtherReasons"}, // a number is not the text
        {reply(R"({"code":"40001","msg":"bad signature"})"), "feedback_failForOtherReasons"},
        {reply(R"({"result":"ok"})"), "feedback_failForOtherReasons"},
        {reply(R"({"code":"20000"})", "application/json"), "feedback_fail"},
        {reply(R"({"code":"20000"})", "text/html", 500), "feedback_fail"},
        {reply("<html>oops</html>"), "feedback_fail"},
    };
    // Typed once for the whole table: the fields keep their text after a failure and after a
    // success, or the button would not be enabled again.
    type(form->contactWayTextView(), QStringLiteral("me"));
    type(form->feedbackTextView(), QStringLiteral("text"));
    for (const Case &c : cases) {
        const std::string label = c.response.body.toStdString() + " " + c.response.contentType.toStdString();
        server.setReply(QStringLiteral("/v2/customer/feedback"), c.response);
        server.clearRequests();
        // A message from the previous case could otherwise be counted as this one's.
        for (HUD *hud : harness.window->findChildren<HUD *>())
            hud->hideNow();
        submit();
        // The button rests while the request runs: a second tap sends nothing.
        EXPECT_FALSE(form->commit()->isEnabled()) << label;
        submit();
        ASSERT_TRUE(waitUntil([&] { return !form->isSending(); })) << label;
        EXPECT_EQ(feedbackRequests(), 1) << label;
        EXPECT_TRUE(form->commit()->isEnabled()) << label;
        if (c.hud) {
            EXPECT_TRUE(AlertView::visibleAlerts().isEmpty()) << label;
            EXPECT_EQ(harness.hudTexts(), QStringList{localized(c.hud)}) << label;
            EXPECT_EQ(harness.nav->topViewController(), form) << "the form stays after a failure";
        } else {
            ASSERT_EQ(AlertView::visibleAlerts().size(), 1) << label;
            AlertView *alert = AlertView::visibleAlerts().first();
            EXPECT_EQ(alert->title(), localized("feedback_submitSuccess"));
            EXPECT_EQ(alert->message(), localized("feedback_thanks"));
            EXPECT_EQ(alert->buttonTitles(), QStringList{localized("feedback_confirm")});
            // Dismissed without pressing its button, so the form stays on screen for the next
            // case.
            AlertView::dismissAll();
        }
    }
    saveScreenshot(harness.window.get(), QStringLiteral("unreferenced_feedback_form"));

    // Success, then the alert's button leaves the form.
    server.setReply(QStringLiteral("/v2/customer/feedback"), reply(R"({"code":"20000"})"));
    submit();
    ASSERT_TRUE(waitUntil([&] { return !AlertView::visibleAlerts().isEmpty(); }));
    // Index 0 is the alert's one button. Pressing it, unlike dismissAll, takes the user back to
    // the root screen.
    AlertView::visibleAlerts().first()->clickButtonAtIndex(0);
    EXPECT_TRUE(waitUntil([&] { return harness.nav->topViewController() == harness.root; }));
}
