// The screen of the demo RDP server: fills the (virtual) display it runs on
// with a recognisable desktop: a coloured background, the demo's name and a
// clock that shows the session is live.
#include "demo/rdp/demoscreen.h"

#include <QApplication>
#include <QDateTime>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>

using namespace Qt::Literals::StringLiterals;

namespace {

class DemoScreen : public QWidget
{
public:
    DemoScreen()
    {
        setWindowFlags(Qt::FramelessWindowHint);
        setWindowTitle(u"VQTS - servidor de demostración"_s);
        auto *clock = new QTimer(this);
        connect(clock, &QTimer::timeout, this, qOverload<>(&QWidget::update));
        clock->start(1000);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), vqts::demo::ScreenBackground);
        p.setPen(Qt::white);

        const int h = height();
        QFont font = p.font();
        auto line = [&](const QString &text, double size, bool bold, double top, double bottom) {
            font.setPixelSize(qMax(8, int(h * size)));
            font.setBold(bold);
            p.setFont(font);
            p.drawText(QRectF(0, h * top, width(), h * (bottom - top)), Qt::AlignCenter, text);
        };
        line(u"VQTS"_s, 0.16, true, 0.22, 0.42);
        line(u"Servidor de escritorio remoto de demostración"_s, 0.045, false, 0.42, 0.50);
        line(QDateTime::currentDateTime().toString(u"dd/MM/yyyy  HH:mm:ss"_s), 0.04, false, 0.52, 0.60);
        line(u"Para terminar, lleve el puntero arriba y pulse Desconectar."_s, 0.025, false, 0.80, 0.88);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    DemoScreen screen;
    screen.setGeometry(QGuiApplication::primaryScreen()->geometry());
    screen.show();
    return app.exec();
}
