// vqts: the session launcher.
#include "launcher/frmmain.h"
#include "support/qtprompts.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    vqts::QtPrompts prompts;
    vqts::setPrompts(&prompts);

    vqts::frmMain window;
    window.show();
    const int status = app.exec();
    vqts::setPrompts(nullptr);
    return status;
}
