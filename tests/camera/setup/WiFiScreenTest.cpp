/*
 * Drives the screen that changes the camera's Wi-Fi name and password by typing and clicking, and
 * compares the messages the fake camera received. Input has to pass the local rules and then a
 * confirmation alert; after that the screen asks for app_status, sets both values once the camera
 * is idle, and shows a success alert whose button leads back to the square. Tests script the
 * camera's answers before pushWiFi(), which clears the records, so the id lists hold just what the
 * test sets off.
 */
#include "HVErrorUtil.h"
#include "HVWiFiViewController.h"
#include "SettingsArt.h"
#include "SetupTestSupport.h"
#include "TextFit.h"

#include <QLineEdit>

namespace {

class WiFiScreenTest : public SetupScreenTest
{
protected:
    // The screen counts as ready once it holds the camera's password. Clearing the records after
    // that wait keeps its opening reads out of the id lists. type() and enter() go through the
    // screen pointer set here, so this has to run first.
    HVWiFiViewController *pushWiFi()
    {
        screen = new HVWiFiViewController();
        nav->pushViewController(screen, false);
        EXPECT_TRUE(waitUntil([&] { return screen->password() == cameraValues.value("wifi_password").toString(); }));
        camera.clearRecords();
        return screen;
    }

    // Real key events are used because setText() would bypass the editing path of QLineEdit, such
    // as its validator and textEdited(). The old text goes first; with an empty text that deletion
    // is all that happens, which is how the EmptyName case clears the field.
    void type(QLineEdit *field, const QString &text)
    {
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        for (const QChar ch : text) {
            if (ch.unicode() < 0x80)
                QTest::keyClick(field, ch.toLatin1());
            else // outside the test library's key table: a key that only brings its text
                QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
    }

    // Stops at the OK button: the confirmation alert, if one opens, is left for the test to
    // answer.
    void enter(const QString &name, const QString &password)
    {
        type(screen->wifiName(), name);
        type(screen->wifiPassword(), password);
        QTest::mouseClick(screen->okButton(), Qt::LeftButton);
    }

    // The camera's answers to "app_status", one per request; the last repeats.
    void setStates(const QStringList &states)
    {
        // Replaces the fixture's reader, so a key missing from the map now gets rval 0 with an
        // empty param instead of -9. For the states vf, vf, idle the indexes run 0, 1, 2, and a
        // fourth request gives min(3, 2) = 2, idle again. The counter is not set back here, so a
        // second call within one test would go on from the old position.
        camera.setResponder(1, [this, states](const QJsonObject &c) {
            const QString type = c.value("type").toString();
            QString value = cameraValues.value(type).toString();
            if (type == "app_status")
                value = states.value(qMin(statesAsked++, int(states.size()) - 1));
            return compactJson({{"rval", 0}, {"msg_id", 1}, {"type", type}, {"param", value}});
        });
    }

    HVWiFiViewController *screen = nullptr;
    int statesAsked = 0;
};

struct InputCase
{
    // Becomes part of the test's name, so gtest needs it unique and free of spaces and
    // punctuation.
    const char *name;
    QString ssid;
    QString password;
    const char *hint; // nullptr: accepted, the confirmation opens
};

class WiFiInput : public WiFiScreenTest, public ::testing::WithParamInterface<InputCase>
{
};

TEST_P(WiFiInput, NameAndPasswordRules)
{
    const InputCase c = GetParam();
    pushWiFi();
    enter(c.ssid, c.password);
    if (c.hint) {
        EXPECT_TRUE(hintShown(localized(c.hint))) << c.hint;
        EXPECT_FALSE(AlertView::visibleAlertWithTag(HVWiFiViewController::kConfirmTag));
    } else {
        EXPECT_TRUE(AlertView::visibleAlertWithTag(HVWiFiViewController::kConfirmTag));
    }
    // Draining first turns "nothing seen yet" into "nothing sent": the drain's own 13 must be the
    // sole entry.
    drainQueue();
    EXPECT_EQ(ids(), QList<int>{13}) << "nothing goes to the camera before the confirmation";
}

const QString a32(32, 'a');
// The pairs pin the limits from both sides: a name of 32 characters passes and 33 fails, a
// password passes at 8 and 63 and fails at 7 and 64. The password with the umlaut has 9
// characters, so its length is not what gets it refused. NameHintFirst breaks both rules to fix
// which hint wins, and OnlyPassword shows that keeping the name is fine as long as the password
// differs.
INSTANTIATE_TEST_SUITE_P(
    Table, WiFiInput,
    ::testing::Values(InputCase{"Accepted", "cam_01", "12345678", nullptr},
                      InputCase{"Hyphen", "cam-01", "12345678", "wifi_alert_enter_right_name"},
                      InputCase{"Space", "cam 01", "12345678", "wifi_alert_enter_right_name"},
                      InputCase{"EmptyName", "", "12345678", "wifi_alert_enter_right_name"},
                      InputCase{"Name32", a32, "12345678", nullptr},
                      InputCase{"Name33", a32 + "a", "12345678", "wifi_alert_enter_right_name"},
                      InputCase{"Password7", "cam_01", "1234567", "wifi_alert_enter_right_password"},
                      InputCase{"Password63", "cam_01", QString(63, 'p'), nullptr},
                      InputCase{"Password64", "cam_01", QString(64, 'p'), "wifi_alert_enter_right_password"},
                      InputCase{"PasswordNotAscii", "cam_01", QString::fromUtf8("pässwort1"),
                                "wifi_alert_enter_right_password"},
                      InputCase{"NameHintFirst", "cam-01", "1234567", "wifi_alert_enter_right_name"},
                      InputCase{"Unchanged", "Q47_CAMERA", "1234567890", "wifi_alert_nothing_change"},
                      InputCase{"OnlyPassword", "Q47_CAMERA", "abcdefgh", nullptr}),
    [](const auto &info) { return std::string(info.param.name); });

// The field captions are 90 points wide at x 10, centred, in
// customGrayColor; the show-password caption has the same look, and its
// words, wider than 90 points, stand whole beside the toggle.
TEST_F(WiFiScreenTest, CaptionsAreCentredInTheirGreyAndWhole)
{
    pushWiFi();
    settleEvents();
    // One picture serves the whole loop, since the text rectangles are given in window
    // coordinates.
    const QImage shot = window->grab().toImage();
    struct Case
    {
        const char *caption;
        QRect frame; // empty: not fixed
    };
    for (const Case &c : {Case{"nameLabel", QRect(10, 20, 90, 30)}, Case{"passwordLabel", QRect(10, 70, 90, 30)},
                          Case{"showPasswordLabel", QRect()}}) {
        SCOPED_TRACE(c.caption);
        auto *caption = screen->findChild<QLabel *>(c.caption);
        ASSERT_TRUE(caption);
        if (!c.frame.isEmpty()) {
            EXPECT_EQ(caption->geometry(), c.frame);
            EXPECT_EQ(caption->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        }
        EXPECT_TRUE(TextFit::labelShowsAll(caption));
        const QRect text = TextFit::labelTextInWindow(caption);
        // qRgb() sets the alpha to 255 and RGB_MASK clears it, so the value expected is
        // 0x00c5c5c5, grey 197 without alpha.
        EXPECT_EQ(TextFit::inkColour(shot, text, qRgb(255, 255, 255)), qRgb(197, 197, 197) & RGB_MASK);
    }
    auto *show = screen->findChild<QLabel *>("showPasswordLabel");
    EXPECT_GT(TextFit::labelTextInWindow(show).width(), 90) << "the reason it is wider";
    EXPECT_FALSE(
        TextFit::labelTextInWindow(show).intersects(TextFit::inWindow(screen->findChild<QWidget *>("secureButton"))));
    saveScreenshot(window.get(), "wifi_screen_captions");
}

TEST_F(WiFiScreenTest, SetOnceIdleThenRestartsWifiAndReturnsToTheSquare)
{
    setStates({"vf", "vf", "idle"});
    pushWiFi();
    EXPECT_EQ(screen->wifiName()->text(), "Q47_CAMERA");
    EXPECT_EQ(screen->wifiPassword()->echoMode(), QLineEdit::Password);
    QTest::mouseClick(screen->secureButton(), Qt::LeftButton);
    EXPECT_EQ(screen->wifiPassword()->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(screen->secureButton()->normalImageName(), "selected_secure");
    enter("cam_new", "new_pass_1");
    saveScreenshot(window.get(), "wifi_screen");

    // Cancel first: nothing at all.
    ASSERT_TRUE(answerAlert(HVWiFiViewController::kConfirmTag, 0));
    EXPECT_FALSE(keyWindowHud());
    drainQueue();
    EXPECT_EQ(ids(), QList<int>{13});
    camera.clearRecords();

    // The fields still hold the text typed before the cancel, so OK alone opens the confirmation
    // again.
    QTest::mouseClick(screen->okButton(), Qt::LeftButton);
    ASSERT_TRUE(answerAlert(HVWiFiViewController::kConfirmTag, 1));
    EXPECT_TRUE(keyWindowHud());
    ASSERT_TRUE(waitUntil([&] { return AlertView::visibleAlertWithTag(HVWiFiViewController::kSuccessTag); }));
    // Each vf answer is followed by 260 and another question: 1 (vf), 260, 1 (vf), 260, 1 (idle),
    // and then the two sets, name before password.
    EXPECT_EQ(ids(), (QList<int>{1, 260, 1, 260, 1, 2, 2}));
    const QList<QJsonObject> sets = commandsWithId(2);
    EXPECT_EQ(sets.at(0).value("type").toString(), "wifi_ssid");
    EXPECT_EQ(sets.at(0).value("param").toString(), "cam_new");
    EXPECT_EQ(sets.at(1).value("type").toString(), "wifi_password");
    EXPECT_EQ(sets.at(1).value("param").toString(), "new_pass_1");
    EXPECT_FALSE(keyWindowHud());
    EXPECT_TRUE(hintShown(localized("Success")));

    ASSERT_TRUE(answerAlert(HVWiFiViewController::kSuccessTag, 0));
    ASSERT_TRUE(camera.waitForCommand(258));
    // The seven ids checked above are skipped; the restart must put 16777224 ahead of 258.
    EXPECT_EQ(ids().mid(7), (QList<int>{16777224, 258}));
    // Four controllers were on the stack, three from SetUp and this screen; one left means the
    // square.
    EXPECT_TRUE(waitUntil([&] { return nav->count() == 1; }));
}

// Both alerts of a change are drawn inside the phone's window with their
// buttons in reach, and a finger on those buttons answers them.
TEST_F(WiFiScreenTest, ConfirmAndSuccessAlertsFitThePhone)
{
    setStates({"idle"});
    pushWiFi();
    enter("cam_new", "new_pass_1");
    AlertView *confirm = AlertView::visibleAlertWithTag(HVWiFiViewController::kConfirmTag);
    ASSERT_TRUE(confirm);
    EXPECT_TRUE(isDrawnInsideItsWindow(confirm));
    // The alert has to live in the test's own window, not in a top-level window beside it.
    EXPECT_EQ(confirm->box()->window(), window.get());
    saveScreenshot(window.get(), "wifi_confirm_alert");
    QTest::mouseClick(confirm->buttonAtIndex(1), Qt::LeftButton);

    AlertView *success = nullptr;
    // The single = is meant: the lambda stores the pointer and returns it as the condition, so
    // success is set when the wait ends.
    ASSERT_TRUE(waitUntil([&] { return success = AlertView::visibleAlertWithTag(HVWiFiViewController::kSuccessTag); }));
    EXPECT_TRUE(isDrawnInsideItsWindow(success));
    EXPECT_EQ(window->width(), 375);
    saveScreenshot(window.get(), "wifi_success_alert");
    QTest::mouseClick(success->buttonAtIndex(0), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return nav->count() == 1; }));
}

class WiFiRefusal : public WiFiScreenTest, public ::testing::WithParamInterface<const char *>
{
};

// The parameter is the key the camera refuses. The other key is still accepted, so one refusal out
// of two must be enough to fail the change.
TEST_P(WiFiRefusal, AnyRefusedValueEndsWithTheErrorAndNoRestart)
{
    refusedSets.insert(GetParam(), -4);
    pushWiFi();
    enter("cam_new", "new_pass_1");
    ASSERT_TRUE(answerAlert(HVWiFiViewController::kConfirmTag, 1));
    ASSERT_TRUE(camera.waitForCommand(2, 5000, 2)) << "both values go out together";
    // The checks below are mostly for things that must not appear, and they mean something only
    // after both replies are in.
    drainQueue();
    EXPECT_FALSE(AlertView::visibleAlertWithTag(HVWiFiViewController::kSuccessTag));
    EXPECT_FALSE(hintShown(localized("Success")));
    EXPECT_FALSE(keyWindowHud());
    const QString error = HVErrorUtil::showErrorWithCommend(-4);
    bool shown = false;
    // HUDs already fading count too, as only the text matters. When showErrorWithCommend() gives
    // "0", the SettingFailed text is expected in its place.
    for (HUD *hud : window->findChildren<HUD *>())
        shown = shown || hud->text() == (error == "0" ? localized("SettingFailed") : error);
    EXPECT_TRUE(shown);
    EXPECT_EQ(camera.countOf(16777224), 0);
    EXPECT_EQ(nav->topViewController(), screen);
}

INSTANTIATE_TEST_SUITE_P(Values, WiFiRefusal, ::testing::Values("wifi_ssid", "wifi_password"));

// The state record ends the attempt at once with a hint, whereas vf in the test above is answered
// with 260 and asked again.
TEST_F(WiFiScreenTest, BusyCameraGetsAHintAndNothingIsSet)
{
    setStates({"record"});
    pushWiFi();
    enter("cam_new", "new_pass_1");
    ASSERT_TRUE(answerAlert(HVWiFiViewController::kConfirmTag, 1));
    ASSERT_TRUE(waitUntil([&] { return hintShown(localized("wifi_camera_state_message")); }));
    EXPECT_FALSE(keyWindowHud());
    drainQueue();
    EXPECT_EQ(camera.countOf(2), 0);
}

} // namespace
