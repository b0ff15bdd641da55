// The launch benchmark's reference: a Qt Widgets window the size of the
// application's with one label, linked to Qt Widgets alone. It prints
// "first paint" once painted and quits, as the application does with
// ZORVIK_QUIT_AFTER_FIRST_PAINT ("hold": it stays until it is stopped).
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <cstdio>

namespace {

class HelloWindow : public QLabel
{
public:
    HelloWindow() : QLabel(QStringLiteral("Hello")) { resize(375, 667); }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QLabel::paintEvent(event);
        if (m_painted)
            return;
        m_painted = true;
        QTimer::singleShot(0, qApp, [] {
            std::fputs("first paint\n", stdout);
            std::fflush(stdout);
            if (qgetenv("ZORVIK_QUIT_AFTER_FIRST_PAINT") != "hold")
                qApp->quit();
        });
    }

private:
    bool m_painted = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    HelloWindow window;
    window.show();
    return app.exec();
}
