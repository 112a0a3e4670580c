/*
 * Starts the helper program, reads the pid of the child it prints, sends the helper each signal in
 * turn and expects the child to end within 10 s. SIGKILL cannot be caught, so that row shows the
 * child ends with no code running in the parent when it dies.
 */
#include "tests/common/processes.h"

#include <QProcess>
#include <QTest>

#include <csignal>

using namespace Qt::Literals::StringLiterals;

class TestChildProcess : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void childEndsWithItsParent_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGKILL") << int(SIGKILL);
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGSEGV") << int(SIGSEGV);
    }

    void childEndsWithItsParent()
    {
        QFETCH(int, signal);
        QProcess parent;
        parent.start(QStringLiteral(VQTS_CHILDPROCESS_HELPER), {});
        QVERIFY(parent.waitForStarted());
        QVERIFY(parent.waitForReadyRead(10000));
        // The helper's first output line is the child's pid.
        const qint64 child = parent.readLine().trimmed().toLongLong();
        QVERIFY(child > 0);
        QVERIFY(vqts::testing::processRunning(child));

        ::kill(pid_t(parent.processId()), signal);
        QVERIFY(parent.waitForFinished(10000));
        QTRY_VERIFY_WITH_TIMEOUT(!vqts::testing::processRunning(child), 10000);
    }
};

QTEST_GUILESS_MAIN(TestChildProcess)
#include "test_childprocess.moc"
