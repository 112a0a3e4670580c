#include "support/system.h"

#include <QCoreApplication>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TestSystem : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void environmentIgnoresCase()
    {
        qputenv("VQTS_TEST_TEMP", "/tmp/a");
        QCOMPARE(vqts::sys::environmentIgnoringCase(u"vqts_test_temp"_s), u"/tmp/a"_s);
        QCOMPARE(vqts::sys::environmentIgnoringCase(u"VQTS_TEST_TEMP"_s), u"/tmp/a"_s);
        qputenv("vqts_test_temp", "/tmp/b");
        QCOMPARE(vqts::sys::environmentIgnoringCase(u"vqts_test_temp"_s), u"/tmp/b"_s);
        qunsetenv("VQTS_TEST_TEMP");
        qunsetenv("vqts_test_temp");
        QCOMPARE(vqts::sys::environmentIgnoringCase(u"vqts_test_temp"_s), QString());
    }

    void applicationFolder()
    {
        qunsetenv("VQTS_APP_DIR");
        QCOMPARE(vqts::sys::applicationFolder(), QCoreApplication::applicationDirPath());
        qputenv("VQTS_APP_DIR", "/opt/empresa");
        QCOMPARE(vqts::sys::applicationFolder(), u"/opt/empresa"_s);
        qunsetenv("VQTS_APP_DIR");
    }

    void userName()
    {
        QVERIFY(!vqts::sys::userName().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSystem)
#include "test_system.moc"
