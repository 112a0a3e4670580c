// "Opciones de sesión": the dialog shows the person's settings file and
// writes it, by keyboard; the launcher window leads to it.
#include "launcher/frmmain.h"
#include "launcher/session/msts.h"
#include "launcher/sessionoptionsdialog.h"
#include "tests/common/fakepasswordstore.h"
#include "tests/common/scriptedprompts.h"
#include "tests/launcher/appfolder.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using vqts::SessionOptionsDialog;
using vqts::testing::AppFolder;
using vqts::testing::FakePasswordStore;
using vqts::testing::ScriptedPrompts;

namespace {

QCheckBox *check(const QWidget &dialog, const QString &text)
{
    for (QCheckBox *box : dialog.findChildren<QCheckBox *>())
        if (box->text() == text)
            return box;
    return nullptr;
}

} // namespace

class TestLauncherOptions : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Never the desktop's own.
    FakePasswordStore m_store;
    QString iniPath() const { return m_dir.filePath(u"vqts/vqts.ini"_s); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The person's settings file is a private one.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
    }

    void init() { QFile::remove(iniPath()); }

    // A pre-seeded file shows in the dialog; keys change it, and "Aceptar"
    // writes it back.
    void showsAndWrites()
    {
        {
            QSettings ini(iniPath(), QSettings::IniFormat);
            ini.setValue(u"Sesion/Impresoras"_s, u"true"_s);
            ini.setValue(u"Sesion/Monitores"_s, u"todos"_s);
            ini.setValue(u"Sesion/EsperaConexion"_s, 45);
        }
        SessionOptionsDialog dialog;
        QCOMPARE(dialog.windowTitle(), u"Opciones de sesión"_s);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QVERIFY(check(dialog, u"&Impresoras de este equipo"_s)->isChecked());
        QVERIFY(check(dialog, u"&Sonido de la sesión en este equipo"_s)->isChecked());
        QVERIFY(!check(dialog, u"&Carpeta personal como unidad"_s)->isChecked());
        QCOMPARE(dialog.findChild<QComboBox *>()->currentIndex(), 1);
        QCOMPARE(dialog.findChild<QSpinBox *>()->value(), 45);

        // The mnemonics: Alt+C checks the folder, Alt+S unchecks the sound,
        // Alt+E goes to the gateway, Alt+N to the monitors.
        // (A button's mnemonic clicks it a moment later, as a click shows.)
        QTest::keyClick(&dialog, Qt::Key_C, Qt::AltModifier);
        QTRY_VERIFY(check(dialog, u"&Carpeta personal como unidad"_s)->isChecked());
        QTest::keyClick(&dialog, Qt::Key_S, Qt::AltModifier);
        QTRY_VERIFY(!check(dialog, u"&Sonido de la sesión en este equipo"_s)->isChecked());
        QTest::keyClick(&dialog, Qt::Key_E, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), dialog.findChild<QLineEdit *>());
        QTest::keyClicks(QApplication::focusWidget(), u"gw.example.com:443"_s);
        QTest::keyClick(&dialog, Qt::Key_N, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), dialog.findChild<QComboBox *>());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));

        const vqts::SessionSettings s = vqts::SessionSettings::read();
        QVERIFY(s.problems.isEmpty());
        QVERIFY(s.printers);
        QVERIFY(s.homeFolder);
        QVERIFY(!s.sound);
        QVERIFY(!s.allMonitors);
        QCOMPARE(s.gateway, u"gw.example.com:443"_s);
        QCOMPARE(s.connectTimeoutMs, 45000);
        QCOMPARE(QSettings(iniPath(), QSettings::IniFormat).value(u"Sesion/Monitores"_s).toString(), u"actual"_s);
    }

    // "Recordar la contraseña" once the desktop's secret store answered;
    // without one it stays greyed, as the file has it, and says why.
    void rememberPasswordNeedsAStore_data()
    {
        QTest::addColumn<bool>("available");
        QTest::addColumn<bool>("inFile");
        QTest::newRow("store") << true << false;
        QTest::newRow("no store") << false << false;
        QTest::newRow("no store, on in the file") << false << true;
    }

    void rememberPasswordNeedsAStore()
    {
        QFETCH(bool, available);
        QFETCH(bool, inFile);
        m_store.available = available;
        QSettings(iniPath(), QSettings::IniFormat).setValue(u"Sesion/RecordarClave"_s, inFile);
        SessionOptionsDialog dialog;
        QCheckBox *remember = check(dialog, u"Recordar la c&ontraseña"_s);
        QVERIFY(!remember->isEnabled()); // until the store answers
        QTRY_VERIFY(!remember->toolTip().startsWith(u"Comprobando"_s));
        QCOMPARE(remember->isEnabled(), available);
        QCOMPARE(remember->isChecked(), inFile);
        QCOMPARE(remember->toolTip().startsWith(u"No disponible"_s), !available);
        if (available) {
            dialog.show();
            QVERIFY(QTest::qWaitForWindowActive(&dialog));
            QTest::keyClick(&dialog, Qt::Key_O, Qt::AltModifier);
            QTRY_VERIFY(remember->isChecked());
        }
        dialog.accept();
        QCOMPARE(vqts::SessionSettings::read().rememberPassword, available || inFile);
        m_store.available = true;
    }

    // Escape leaves the file as it was.
    void cancelWritesNothing()
    {
        SessionOptionsDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QTest::keyClick(&dialog, Qt::Key_I, Qt::AltModifier);
        QTRY_VERIFY(check(dialog, u"&Impresoras de este equipo"_s)->isChecked());
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QTRY_VERIFY(!dialog.isVisible());
        QVERIFY(!QFile::exists(iniPath()));
    }

    // The launcher window: Ctrl+O and its context menu open the dialog, and
    // its tip says so; its controls stay where they were.
    void fromTheLauncher()
    {
        AppFolder app(false);
        ScriptedPrompts prompts;
        vqts::Msts msts;
        vqts::frmMain w(&msts);
        const QSize size = w.size();
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCOMPARE(w.size(), size);
        QVERIFY(w.toolTip().contains(u"Ctrl+O"_s));
        QCOMPARE(w.contextMenuPolicy(), Qt::ActionsContextMenu);
        QCOMPARE(w.actions().size(), 1);
        QCOMPARE(w.actions().first()->text(), u"&Opciones de sesión…"_s);

        QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier);
        SessionOptionsDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = w.findChild<SessionOptionsDialog *>()) && dialog->isVisible());
        QVERIFY(dialog->isModal());
        dialog->reject();
        QTRY_VERIFY(!w.findChild<SessionOptionsDialog *>());
    }
};

QTEST_MAIN(TestLauncherOptions)
#include "test_launcher_options.moc"
