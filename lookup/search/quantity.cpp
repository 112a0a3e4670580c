#include "lookup/search/quantity.h"

#include "support/failure.h"

#include <QLocale>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace vqts::search {

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

double readQuantity(QStringView cell)
{
    const QLocale locale;
    const QString regionalMark = locale.decimalPoint();
    const QString regionalMinus = locale.negativeSign();
    const qsizetype n = cell.size();
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (i < n && (cell[i] == u' ' || cell[i] == u'\t'))
            ++i;
    };
    // The number is copied in C form and converted in one go, so that "2,50"
    // reads as exactly 2.5. The regional marks are read as well as "-" and ".".
    QString number;
    skipBlanks();
    if (i < n && (cell[i] == u'+' || cell[i] == u'-' || regionalMinus.startsWith(cell[i]))) {
        number.append(cell[i] == u'+' ? u'+' : u'-');
        ++i;
        skipBlanks();
    }
    while (i < n && isDigit(cell[i]))
        number.append(cell[i++]);
    if (i < n && (cell[i] == u'.' || regionalMark.startsWith(cell[i]))) {
        number.append(u'.');
        ++i;
        while (i < n && isDigit(cell[i]))
            number.append(cell[i++]);
    }
    // Without digits this gives 0; past the range of double, infinity.
    return QLocale::c().toDouble(number);
}

QString formatQuantity(double value, int decimals)
{
    if (!std::isfinite(value))
        throw Failure::of(errors::Overflow);
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', decimals);
}

QString promptedQuantity(const QString &answer)
{
    if (readQuantity(answer) == 0)
        return ZeroQuantity.toString();
    bool ok = false;
    double value = QLocale().toDouble(answer, &ok);
    if (!ok)
        value = QLocale::c().toDouble(answer, &ok);
    return ok ? formatQuantity(value, 2) : answer;
}

} // namespace vqts::search
