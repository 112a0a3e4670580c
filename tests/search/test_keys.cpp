/*
 * Tests turn Qt key values and modifiers into numeric key codes and a shift bit mask. They then
 * check which list action a code and shift produce and what text a code adds to or removes from a
 * search box. Each test is table-driven: a _data function lists rows, and the matching slot
 * fetches one row and compares the result of the keys function.
 */
#include "lookup/search/keys.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace vqts::keys;

// Registering ListKeyAction as a metatype lets it serve as a column type in QTest data tables.
Q_DECLARE_METATYPE(ListKeyAction)

class TestKeys : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void keyCode_data()
    {
        QTest::addColumn<int>("qtKey");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<int>("code");
        const Qt::KeyboardModifiers none;
        QTest::newRow("Return") << int(Qt::Key_Return) << none << 13;
        // Return and keypad Enter both give 13.
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << 13;
        QTest::newRow("Insert") << int(Qt::Key_Insert) << none << 45;
        QTest::newRow("Delete") << int(Qt::Key_Delete) << none << 46;
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << none << 8;
        QTest::newRow("Space") << int(Qt::Key_Space) << none << 32;
        QTest::newRow("digit 0") << int(Qt::Key_0) << none << 48;
        QTest::newRow("digit 9") << int(Qt::Key_9) << none << 57;
        QTest::newRow("letter A") << int(Qt::Key_A) << none << 65;
        QTest::newRow("Shift+Z") << int(Qt::Key_Z) << Qt::KeyboardModifiers(Qt::ShiftModifier) << 90;
        // With the keypad modifier, digits move from 48 + digit to 96 + digit: 0 gives 96 and 9
        // gives 105.
        QTest::newRow("keypad 0") << int(Qt::Key_0) << Qt::KeyboardModifiers(Qt::KeypadModifier) << 96;
        QTest::newRow("keypad 9") << int(Qt::Key_9) << Qt::KeyboardModifiers(Qt::KeypadModifier) << 105;
        QTest::newRow("keypad +") << int(Qt::Key_Plus) << Qt::KeyboardModifiers(Qt::KeypadModifier) << 107;
        QTest::newRow("keypad decimal") << int(Qt::Key_Period) << Qt::KeyboardModifiers(Qt::KeypadModifier) << 110;
        // With Num Lock off, keypad 8 arrives as Key_Up with the keypad modifier and must give the
        // same 38 as the arrow key.
        QTest::newRow("keypad 8 without Num Lock") << int(Qt::Key_Up) << Qt::KeyboardModifiers(Qt::KeypadModifier) << 38;
        // Function keys follow 111 + n: F1 gives 112, F5 gives 116 and F12 gives 123.
        QTest::newRow("F1") << int(Qt::Key_F1) << none << 112;
        QTest::newRow("F5") << int(Qt::Key_F5) << none << 116;
        QTest::newRow("F12") << int(Qt::Key_F12) << none << 123;
        QTest::newRow("Page Up") << int(Qt::Key_PageUp) << none << 33;
        QTest::newRow("Page Down") << int(Qt::Key_PageDown) << none << 34;
        QTest::newRow("Up") << int(Qt::Key_Up) << none << 38;
        QTest::newRow("Down") << int(Qt::Key_Down) << none << 40;
        // Keys whose Qt value falls in the range of other codes.
        QTest::newRow("! is not Page Up") << int(Qt::Key_Exclam) << none << 0;
        QTest::newRow("+ off the keypad") << int(Qt::Key_Plus) << none << 0;
        QTest::newRow("ñ") << int(Qt::Key_Ntilde) << none << 0;
    }

    void keyCode()
    {
        QFETCH(int, qtKey);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(int, code);
        QCOMPARE(vqts::keys::keyCode(qtKey, modifiers), code);
    }

    void shiftState_data()
    {
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<int>("shift");
        // The mask adds Shift 1, Ctrl 2 and Alt 4, so Ctrl+Shift is 3. The keypad modifier adds
        // nothing.
        QTest::newRow("none") << Qt::KeyboardModifiers() << 0;
        QTest::newRow("Shift") << Qt::KeyboardModifiers(Qt::ShiftModifier) << 1;
        QTest::newRow("Ctrl") << Qt::KeyboardModifiers(Qt::ControlModifier) << 2;
        QTest::newRow("Alt") << Qt::KeyboardModifiers(Qt::AltModifier) << 4;
        QTest::newRow("Ctrl+Shift") << (Qt::ControlModifier | Qt::ShiftModifier) << 3;
        QTest::newRow("keypad is no shift") << Qt::KeyboardModifiers(Qt::KeypadModifier) << 0;
    }

    void shiftState()
    {
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(int, shift);
        QCOMPARE(vqts::keys::shiftState(modifiers), shift);
    }

    void listKeyAction_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("shift");
        QTest::addColumn<bool>("quantityMode");
        QTest::addColumn<ListKeyAction>("action");
        using A = ListKeyAction;
        // Enter accepts whatever the shift state or quantity mode.
        QTest::newRow("Enter") << 13 << 0 << false << A::Accept;
        QTest::newRow("Ctrl+Enter") << 13 << 2 << true << A::Accept;
        // Insert and Delete act only in quantity mode. Shift+Insert asks for a quantity, Insert
        // adds one and Delete takes one. Every other combination, including Ctrl or Alt, does
        // nothing.
        QTest::newRow("Shift+Insert") << 45 << 1 << true << A::QuantityPrompt;
        QTest::newRow("Insert") << 45 << 0 << true << A::AddOne;
        QTest::newRow("Delete") << 46 << 0 << true << A::TakeOne;
        QTest::newRow("Ctrl+Insert") << 45 << 2 << true << A::Nothing;
        QTest::newRow("Ctrl+Shift+Insert") << 45 << 3 << true << A::Nothing;
        QTest::newRow("Shift+Delete") << 46 << 1 << true << A::Nothing;
        QTest::newRow("Alt+Delete") << 46 << 4 << true << A::Nothing;
        QTest::newRow("Insert, quantity mode off") << 45 << 0 << false << A::Nothing;
        QTest::newRow("Shift+Insert, quantity mode off") << 45 << 1 << false << A::Nothing;
        QTest::newRow("Delete, quantity mode off") << 46 << 0 << false << A::Nothing;
        // Letters, digits, space, Backspace, keypad digits and codes up to 125 (F14) are forwarded
        // whatever the shift. 126 (F15), the arrows and Page Up are not.
        QTest::newRow("letter") << 65 << 0 << false << A::Forward;
        QTest::newRow("Shift+letter") << 90 << 1 << true << A::Forward;
        QTest::newRow("digit") << 48 << 0 << false << A::Forward;
        QTest::newRow("Space") << 32 << 0 << false << A::Forward;
        QTest::newRow("Backspace") << 8 << 0 << false << A::Forward;
        QTest::newRow("keypad 0") << 96 << 0 << false << A::Forward;
        QTest::newRow("F14") << 125 << 0 << false << A::Forward;
        QTest::newRow("F15") << 126 << 0 << false << A::Nothing;
        QTest::newRow("Down") << 40 << 0 << false << A::Nothing;
        QTest::newRow("Page Up") << 33 << 0 << true << A::Nothing;
    }

    void listKeyAction()
    {
        QFETCH(int, code);
        QFETCH(int, shift);
        QFETCH(bool, quantityMode);
        QFETCH(ListKeyAction, action);
        QCOMPARE(vqts::keys::listKeyAction(code, shift, quantityMode), action);
    }

    void forwardedText_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text"); // null: not forwarded
        // Code 66 is appended as the capital "B", and letter codes always type capitals.
        QTest::newRow("letter as capital") << u"A"_s << 66 << u"AB"_s;
        QTest::newRow("digit") << u"x"_s << 55 << u"x7"_s;
        QTest::newRow("blank") << u"x"_s << 32 << u"x "_s;
        // Keypad codes type their digit, which is code minus 96, so 97 types "1".
        QTest::newRow("keypad 1 types 1") << QString() << 97 << u"1"_s;
        QTest::newRow("keypad 0 types 0") << u"1"_s << 96 << u"10"_s;
        QTest::newRow("Backspace removes the last character") << u"abc"_s << 8 << u"ab"_s;
        // An empty box stays empty after Backspace, but the result is still a value, unlike the
        // rows that type nothing.
        QTest::newRow("Backspace on an empty box") << u""_s << 8 << u""_s;
        // These codes are forwarded as keys but produce no text, so forwardedText returns no
        // value.
        QTest::newRow("F5 types nothing") << u"x"_s << 116 << QString();
        QTest::newRow("keypad + types nothing") << u"x"_s << 107 << QString();
        QTest::newRow("keypad decimal types nothing") << u"x"_s << 110 << QString();
        QTest::newRow("Help key types nothing") << u"x"_s << 47 << QString();
        QTest::newRow("Windows key types nothing") << u"x"_s << 91 << QString();
    }

    void forwardedText()
    {
        QFETCH(QString, box);
        QFETCH(int, code);
        QFETCH(QString, text);
        const std::optional<QString> result = vqts::keys::forwardedText(box, code);
        // Presence is checked apart from content, because the data marks "not forwarded" with a
        // null string while an empty string means forwarded empty text.
        QCOMPARE(result.has_value(), !text.isNull());
        if (result)
            QCOMPARE(*result, text);
    }
};

QTEST_GUILESS_MAIN(TestKeys)
#include "test_keys.moc"
