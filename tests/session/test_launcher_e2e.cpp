// The launcher, end to end: a company whose authorizer answers the local RDP
// server, "&CONECTAR", the password typed into the real password box, the
// remote screen drawn full screen, and the session's end. The launcher runs
// in this process on a private virtual display with a window manager, with
// the real dialogs.

#include "launcher/frmmain.h"
#include "launcher/session/msts.h"
#include "launcher/session/sessionend.h"
#include "support/qtprompts.h"
#include "support/system.h"
#include "tests/launcher/appfolder.h"
#include "tests/session/rdplab.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;
using namespace vqts::testing;
using vqts::frmMain;

namespace {

const QString Password = u"Clave del lanzador 2"_s;
const QString Company = u"Distribuciones de Prueba, S.L."_s;

// Picks `name` in the company list as a person does: open the list, move to
// the entry, press Enter.
void chooseCompany(frmMain &window, const QString &name)
{
    QComboBox *combo = window.controls().CmbEmpresas;
    const int index = combo->findText(name);
    QVERIFY(index >= 0);
    combo->showPopup();
    QTRY_VERIFY(combo->view()->isVisible());
    combo->view()->setCurrentIndex(combo->model()->index(index, 0));
    QTest::keyClick(combo->view(), Qt::Key_Return);
}

} // namespace

class TestLauncherE2E : public QObject
{
    Q_OBJECT

private:
    vqts::QtPrompts m_prompts;
    QTemporaryDir m_state;
    std::unique_ptr<RdpServer> m_server;
    std::unique_ptr<AppFolder> m_app;

    // Answers the dialogs the launcher opens: types `m_typedPassword` into the
    // password box, and notes and closes every message box.
    QTimer m_watcher;
    QString m_typedPassword;
    int m_passwordBoxes = 0;
    QStringList m_messages;
    QPointer<QWidget> m_answered;

    void answerDialogs()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == m_answered || !modal->isVisible())
            return;
        m_answered = modal;
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            m_messages << box->text();
            QTest::keyClick(box, Qt::Key_Return);
        } else if (auto *input = qobject_cast<QInputDialog *>(modal)) {
            ++m_passwordBoxes;
            QLineEdit *edit = input->findChild<QLineEdit *>();
            if (edit->echoMode() != QLineEdit::Password)
                m_messages << u"<the password box shows what is typed>"_s;
            QTest::keyClicks(edit, m_typedPassword);
            QTest::keyClick(edit, Qt::Key_Return);
        }
    }

    // The launcher window with the test company chosen and resolved.
    std::unique_ptr<frmMain> openWithCompany()
    {
        auto window = std::make_unique<frmMain>();
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return nullptr;
        chooseCompany(*window, Company);
        const QString expected = m_server->address();
        if (!QTest::qWaitFor([&] { return window->controls().txtServer->text() == expected; }, 15000))
            return nullptr;
        return window;
    }

private Q_SLOTS:
    void initTestCase()
    {
        vqts::setPrompts(&m_prompts);
        // The server knows the login name that the launcher proposes.
        m_server = std::make_unique<RdpServer>(vqts::sys::userName(), Password, m_state.path());
        QVERIFY2(m_server->start(), qPrintable(m_server->error()));

        m_app = std::make_unique<AppFolder>();
        m_app->writeBases({u"\"%1\",\"PRUEBA\",\"\",\"\",\"PC-PRUEBA/\""_s.arg(Company)});
        m_app->writeTable({u"PC-PRUEBA = "_s + m_server->address()});

        connect(&m_watcher, &QTimer::timeout, this, &TestLauncherE2E::answerDialogs);
        m_watcher.start(50);
    }

    void init()
    {
        m_passwordBoxes = 0;
        m_messages.clear();
    }

    void cleanupTestCase()
    {
        m_watcher.stop();
        m_server.reset();
        m_app.reset();
        vqts::setPrompts(nullptr);
    }

    void connectTypePasswordAndEnd()
    {
        m_typedPassword = Password;
        std::unique_ptr<frmMain> window = openWithCompany();
        QVERIFY(window);
        QCOMPARE(window->controls().txtUserName->text(), vqts::sys::userName());

        QTest::mouseClick(window->controls().cmdGo, Qt::LeftButton);
        const std::optional<ClientWindow> session =
            waitForDemoScreen(u"Terminal Services Connection "_s + m_server->address());
        QVERIFY2(session, qPrintable(QString::fromLocal8Bit(window->msts().clientErrorOutput())));
        QVERIFY(session->fullScreen);
        QCOMPARE(session->geometry, QGuiApplication::primaryScreen()->geometry());
        QCOMPARE(m_passwordBoxes, 1);
        QCOMPARE(m_messages, QStringList());

        // The window stays usable: a second "&CONECTAR" is answered at once,
        // and the open session goes on.
        QTest::mouseClick(window->controls().cmdGo, Qt::LeftButton);
        QTRY_COMPARE(m_messages.size(), 1);
        QVERIFY(m_messages.first().startsWith(u"Ya hay una sesión abierta"_s));
        QVERIFY(window->msts().isConnected());

        // The person closes the session: nothing more is shown.
        QVERIFY(closeWindow(session->id));
        QTRY_VERIFY_WITH_TIMEOUT(!window->msts().isConnected(), 15000);
        QTest::qWait(300);
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_passwordBoxes, 1);
    }

    void wrongPasswordShowsTheMessage()
    {
        m_typedPassword = u"otra clave"_s;
        std::unique_ptr<frmMain> window = openWithCompany();
        QVERIFY(window);

        QTest::mouseClick(window->controls().cmdGo, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!m_messages.isEmpty(), 20000);
        QCOMPARE(m_passwordBoxes, 1);
        QCOMPARE(m_messages,
                 QStringList{vqts::sessionEndMessage({vqts::ClientEnd::Exited, 147, false}, m_server->address())});
        QVERIFY(!window->msts().isConnected());
    }
};

int main(int argc, char **argv)
{
    return runOnVirtualDisplay(argc, argv, QSize(1280, 1024), [&] {
        TestLauncherE2E test;
        return QTest::qExec(&test, argc, argv);
    });
}

#include "test_launcher_e2e.moc"
